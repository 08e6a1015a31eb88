# Debian's hardening flags, as dpkg-buildflags gives them to a package build, for every tree
# that the Debian package may be made from. hardening=+all adds bindnow (-z now), which the
# default set lacks. CMake reads CXXFLAGS and LDFLAGS from the environment but not CPPFLAGS,
# where -D_FORTIFY_SOURCE comes, so all three go on the compile and link lines here instead.
# The build type keeps its own -O and -g; the sanitizer and fuzz trees, which package nothing,
# and Debug trees, where the fortified functions need an optimiser they lack, are left as
# they are.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT PICBATCH_SANITIZE AND NOT PICBATCH_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
