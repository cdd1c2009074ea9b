# The Debian package: `cpack -G DEB` in a build folder (or its `package` target, or
# scripts/package) makes kvl_VERSION_ARCH.deb of what `cmake --install` puts in place, under
# /usr, with the shared libraries' packages found by dpkg-shlibdeps as its dependencies.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kvl maintainers <kvl@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "procedural texture library editor and command")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kvl gathers procedurally described textures into one compact texture library for\n\
size-limited real-time graphics programs. It holds the texture editor kvl-editor, the\n\
kvl command (render, pack, code, info, text, build) and kvl_runtime.h, the C99 header a\n\
program embeds to regenerate its textures exactly to the byte.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text layers draw with these typefaces (engine/text/font_lookup.cpp); without them they render
# black, as the README says.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# Built and inspected by the tests of the optimized build; the sanitizer build would package
# instrumented programs.
if(NOT KVL_SANITIZE)
  add_test(NAME debian_package
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/package-test -DVERSION=${PROJECT_VERSION}
                   -DGUI=${KVL_BUILD_GUI} -DRUNTIME_HEADER=${CMAKE_SOURCE_DIR}/runtime/kvl_runtime.h
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_package.cmake)
endif()
