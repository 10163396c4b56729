# Built-in resources: the files a manifest lists are assembled into the program
# (.incbin) together with a table that registers them with GP at start-up, so
# nothing is read from disk at run time.
#
# Manifest lines:  TYPE  NAME  FILE  [NUMBER]   ('#' starts a comment; FILE is
# relative to the manifest). The result is an OBJECT library: link it into each
# program that needs the resources, and every object is kept.
function(tarn_add_resources target)
  cmake_parse_arguments(ARG "" "MANIFEST" "" ${ARGN})
  get_filename_component(manifest "${ARG_MANIFEST}" ABSOLUTE)
  get_filename_component(base "${manifest}" DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")

  file(STRINGS "${manifest}" lines)
  set(asm ".section .rodata.${target},\"a\"\n")
  set(externs "")
  set(rows "")
  set(files "")
  set(index 0)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    if(count LESS 3 OR count GREATER 4)
      message(FATAL_ERROR "${manifest}: expected TYPE NAME FILE [NUMBER]: ${line}")
    endif()
    list(GET fields 0 type)
    list(GET fields 1 name)
    list(GET fields 2 file)
    set(number -1)
    if(count EQUAL 4)
      list(GET fields 3 number)
    endif()
    set(path "${base}/${file}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${manifest}: no such file: ${file}")
    endif()
    # Recorded when the program is built, so a damaged program file can be told.
    file(SHA256 "${path}" digest)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    set(symbol "${target}_${index}")
    string(APPEND asm ".balign 16\n.globl ${symbol}\n.hidden ${symbol}\n${symbol}:\n"
           ".incbin \"${path}\"\n.globl ${symbol}_end\n.hidden ${symbol}_end\n${symbol}_end:\n")
    string(APPEND externs "extern const unsigned char ${symbol}[], ${symbol}_end[];\n")
    string(APPEND rows "    {\"${type}\", \"${name}\", ${number}, ${symbol}, "
           "static_cast<std::size_t>(${symbol}_end - ${symbol}), \"${digest}\"},\n")
    list(APPEND files "${path}")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND asm ".section .note.GNU-stack,\"\",@progbits\n")

  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(CONFIGURE OUTPUT "${out}/resources.S" CONTENT "${asm}" @ONLY)
  file(CONFIGURE OUTPUT "${out}/resources.cpp" CONTENT
"// Generated from ${ARG_MANIFEST}; do not edit.
#include \"gp/src/common/Resources.h\"

#include <cstddef>

extern \"C\" {
${externs}}

namespace {
const GP::BuiltInResource kResources[] = {
${rows}};
const GP::ResourceTableRegistration kRegistration(kResources, std::size(kResources));
} // namespace
" @ONLY)
  set_source_files_properties("${out}/resources.S" PROPERTIES OBJECT_DEPENDS "${files}")
  add_library(${target} OBJECT "${out}/resources.S" "${out}/resources.cpp")
  target_link_libraries(${target} PUBLIC gp)
endfunction()
