# Installs the build into a scratch prefix and checks that every file a user needs is there.
# Arguments: -DBUILD=<build folder> -DPREFIX=<scratch prefix> -DGUI=<ON|OFF>
#            -DRUNTIME_HEADER=<the runtime header in the sources>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${out}\n${err}")
endif()

set(expected bin/kvl include/kvl_runtime.h share/man/man1/kvl.1.gz
    share/bash-completion/completions/kvl share/doc/kvl/copyright share/doc/kvl/changelog.gz
    share/doc/kvl/examples/examples.kvl share/doc/kvl/examples/plasma.kvt
    share/doc/kvl/examples/plasma.json)
if(GUI)
  list(APPEND expected bin/kvl-editor share/applications/kvl-editor.desktop
       share/icons/hicolor/32x32/apps/kvl-editor.png share/man/man1/kvl-editor.1.gz)
endif()
foreach(name IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${name})
    message(FATAL_ERROR "not installed: ${name}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/kvl --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^kvl [0-9.]+ \\(KVT and KVL file format versions 15 and 16\\)\nvector units: [^\n]+\n$")
  message(FATAL_ERROR "the installed kvl does not run: ${result} ${version}")
endif()

if(GUI)
  file(READ ${PREFIX}/share/icons/hicolor/32x32/apps/kvl-editor.png signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the installed icon is not a PNG file")
  endif()
  file(STRINGS ${PREFIX}/share/applications/kvl-editor.desktop entry)
  foreach(line "Exec=kvl-editor %F" "Icon=kvl-editor" "Type=Application")
    if(NOT line IN_LIST entry)
      message(FATAL_ERROR "the desktop entry lacks ${line}")
    endif()
  endforeach()
  # Search words for menus and launchers, and exactly one main category of the desktop menus
  # (AudioVideo, Development, Graphics, ...: a second one files the program twice).
  # (Read whole: the values are lists separated by ';', which would split the lines of a list.)
  file(READ ${PREFIX}/share/applications/kvl-editor.desktop text)
  if(NOT text MATCHES "\nKeywords=[^;\n]+;")
    message(FATAL_ERROR "the desktop entry has no Keywords")
  endif()
  set(categories "")
  if(text MATCHES "\nCategories=([^\n]*)")
    set(categories "${CMAKE_MATCH_1}")
  endif()
  set(main_categories AudioVideo Audio Video Development Education Game Graphics Network Office
                      Science Settings System Utility)
  set(mains "")
  foreach(category IN LISTS categories)
    if(category IN_LIST main_categories)
      list(APPEND mains ${category})
    endif()
  endforeach()
  list(LENGTH mains main_count)
  if(NOT main_count EQUAL 1)
    message(FATAL_ERROR "the desktop entry's main categories are not one: ${categories}")
  endif()
endif()
file(SHA256 ${RUNTIME_HEADER} source)
file(SHA256 ${PREFIX}/include/kvl_runtime.h installed)
if(NOT source STREQUAL installed)
  message(FATAL_ERROR "the installed runtime header differs from the sources'")
endif()
message(STATUS "installed: ${expected}")
