# Puts a program's version data (the text format GP/VersionInfo.h reads) into a
# section of its own in the program file, at link time.
function(tarn_add_version_info target)
  cmake_parse_arguments(ARG "" "FILE" "" ${ARGN})
  get_filename_component(file "${ARG_FILE}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.S")
  file(CONFIGURE OUTPUT "${out}" CONTENT
".section .tarn.version,\"\",@progbits
.incbin \"${file}\"
.section .note.GNU-stack,\"\",@progbits
" @ONLY)
  set_source_files_properties("${out}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${out}")
endfunction()
