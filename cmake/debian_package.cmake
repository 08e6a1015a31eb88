# What `cmake --install` puts where, and the Debian package CPack makes of it (`cpack -G DEB`
# in a build tree, or `cmake --build build --target package`). scripts/package.sh builds one
# from a clean release tree.
include(GNUInstallDirs)
install(TARGETS picbatch dmgraph RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every Debian package carries its copyright (in the machine-readable format) and its
# changelog, compressed as dpkg's own tools do it: -n keeps the name and time out, so that
# the same changelog always packs the same bytes.
install(FILES cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_command(OUTPUT changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > changelog.gz
  DEPENDS cmake/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME picbatch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "picbatch maintainers")
set(CPACK_PACKAGE_CONTACT "maintainers@users.noreply.c-seed-5e25cf60.example")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "picbatch maintainers <${CPACK_PACKAGE_CONTACT}>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "text-mode batch front end for the dmgraph WAD picture tool")
# CPack puts the summary first and indents the rest as the control file wants it, an empty
# line becoming " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "picbatch asks on an 80 x 25 colour text screen whether to extract or insert
pictures, where they are, which .DIR list names them and which picture
format to use, then runs dmgraph once per list entry on a pseudo-terminal
of its own, logs every run and prints a summary.

dmgraph moves picture lumps, flats and raw screens between a DOOM.WAD and
PPM, GIF or PNG files, and updates the WAD in place so that a failed or killed
insert leaves it as it was.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS freedoom)
# dpkg-shlibdeps (from dpkg-dev) reads the libraries the programs are linked with and names the
# packages that hold them: libvterm0, libc6 (the C++ library and giflib are linked in). It
# cannot see libspng, which dmgraph loads only when a PNG is read or written
# (src/pictures/spng_handles.hpp), so that package is named here, at the version its own shlibs
# file asks of the programs linked with it; what dpkg-shlibdeps finds is added after it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libspng0 (>= 0.7.3)")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named as Debian names its packages, picbatch_VERSION_ARCH.deb, which apt-get install takes.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The control files get the modes dpkg itself gives them, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships its programs without their debugging symbols; a RelWithDebInfo tree packs the
# same small files as a release tree.
set(CPACK_STRIP_FILES ON)
include(CPack)
