# The Debian package: `cpack -G DEB` in a build folder (or its `package` target, or
# scripts/package) makes kvl_VERSION_ARCH.deb of what `cmake --install` puts in place, under
# /usr, with the shared libraries' packages found by dpkg-shlibdeps as its dependencies.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Whoever makes the package names themselves here: the Maintainer field and the changelog's
# signature. cmake -DKVL_PACKAGE_MAINTAINER="Name <address>" ...
set(KVL_PACKAGE_MAINTAINER "kvl maintainers <kvl@example.org>"
    CACHE STRING "The Debian package's Maintainer: Name <address>")
set(CPACK_PACKAGE_CONTACT "${KVL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KVL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "procedural texture library editor and command")
# Debian wants each line of the long description within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kvl gathers procedurally described textures into one compact texture\n\
library for size-limited real-time graphics programs. It holds the texture\n\
editor kvl-editor, the kvl command (render, pack, code, info, text, build)\n\
and kvl_runtime.h, the C99 header a program embeds to regenerate its\n\
textures exactly to the byte. The examples are in /usr/share/doc/kvl/examples.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text layers draw with these typefaces (engine/text/font_lookup.cpp); without them they render
# black, as the README says. `man kvl` needs man-db and the completion bash-completion, which a
# minimal system lacks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core, man-db, bash-completion")
set(CPACK_STRIP_FILES ON)
# Stripping leaves the compiler's notes (.comment, .note), which Debian strips as well.
install(CODE "set(KVL_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP AND KVL_STRIP)
    foreach(program kvl kvl-editor)
      set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}")
      if(EXISTS "${path}")
        execute_process(COMMAND "${KVL_STRIP}" --remove-section=.comment --remove-section=.note
                                "${path}" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR "could not strip ${path}")
        endif()
      endif()
    endforeach()
  endif()
]])

# /usr/share/doc/kvl: the copyright and the changelog Debian asks of every package, and the
# examples, so that the README's example commands can be run from there. The package's version
# has no Debian revision (it is made from kvl's own sources), so the changelog is changelog.gz.
string(TIMESTAMP KVL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(KVL_PACKAGE_DOC ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/copyright.in ${KVL_PACKAGE_DOC}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/changelog.in ${KVL_PACKAGE_DOC}/changelog @ONLY)
add_custom_command(OUTPUT ${KVL_PACKAGE_DOC}/changelog.gz
                   COMMAND gzip -9 -n -k -f changelog
                   WORKING_DIRECTORY ${KVL_PACKAGE_DOC}
                   DEPENDS ${KVL_PACKAGE_DOC}/changelog
                   COMMENT "Compressing the package's changelog")
add_custom_target(kvl_package_doc ALL DEPENDS ${KVL_PACKAGE_DOC}/changelog.gz)
install(FILES ${KVL_PACKAGE_DOC}/copyright ${KVL_PACKAGE_DOC}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.kvt" PATTERN "*.kvl" PATTERN "*.json" PATTERN "embed" EXCLUDE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# Built and inspected by the tests of the optimized build; the sanitizer build would package
# instrumented programs.
if(NOT KVL_SANITIZE)
  add_test(NAME debian_package
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/package-test -DVERSION=${PROJECT_VERSION}
                   -DGUI=${KVL_BUILD_GUI} -DRUNTIME_HEADER=${CMAKE_SOURCE_DIR}/runtime/kvl_runtime.h
                   -DEXAMPLES=${CMAKE_SOURCE_DIR}/examples
                   -DMAINTAINER=${KVL_PACKAGE_MAINTAINER}
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_package.cmake)
endif()
