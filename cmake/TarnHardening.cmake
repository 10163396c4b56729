# The distribution's hardening flags, as dpkg-buildflags gives them to Debian's
# own packages (stack protector, FORTIFY_SOURCE, RELRO with BIND_NOW), for the
# optimised builds the package is made from. The optimisation and debug flags
# stay the build type's; the sanitizer builds keep their own instrumentation,
# and a debug build, unoptimised, cannot fortify.
option(TARN_HARDENING "Build the optimised configurations with dpkg-buildflags' hardening flags" ON)

include(CheckPIESupported)
check_pie_supported()

find_program(TARN_DPKG_BUILDFLAGS dpkg-buildflags)
if(TARN_HARDENING AND NOT TARN_SANITIZE AND NOT TARN_TSAN AND NOT TARN_FUZZ AND TARN_DPKG_BUILDFLAGS)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "${TARN_DPKG_BUILDFLAGS}" --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
    foreach(flag IN LISTS flags)
      if(kind STREQUAL "LDFLAGS")
        add_link_options("$<${optimised}:${flag}>")
      else()
        add_compile_options("$<$<AND:${optimised},$<COMPILE_LANGUAGE:C,CXX>>:${flag}>")
      endif()
    endforeach()
  endforeach()
endif()
