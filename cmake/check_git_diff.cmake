# `git diff` of descriptions, set up as the README shows: .gitattributes names the kvl diff for
# KVT and KVL files and its textconv is `kvl text --diff`. In a new repository a texture and a
# library are committed, one field of each is changed (through kvl text and kvl build), and git
# diff must show that field's line as it was and as it is, and no other.
#   cmake -DKVL=<the kvl program> -DEXAMPLES=<examples folder> -DWORK=<scratch folder>
#         -P check_git_diff.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/repository)
set(repository ${WORK}/repository)

# The kvl the repository's configuration names is the one on PATH; no user or system git
# configuration takes part.
get_filename_component(kvl_folder ${KVL} DIRECTORY)
set(ENV{PATH} "${kvl_folder}:$ENV{PATH}")
set(ENV{HOME} ${WORK})
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_AUTHOR_NAME} test)
set(ENV{GIT_AUTHOR_EMAIL} test@example.org)
set(ENV{GIT_COMMITTER_NAME} test)
set(ENV{GIT_COMMITTER_EMAIL} test@example.org)

include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)
set(run_folder ${repository})

# Each case: the file, the field's line in kvl text before and after the change.
set(cases "stone.kvt|\"cellSizeRed\": 24,|\"cellSizeRed\": 40,"
          "examples.kvl|\"solidGreen\": 170,|\"solidGreen\": 90,")

run(git init -q .)
file(WRITE ${repository}/.gitattributes "*.kvt diff=kvl\n*.kvl diff=kvl\n")
run(git config diff.kvl.textconv "kvl text --diff")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  file(COPY ${EXAMPLES}/${name} DESTINATION ${repository})
endforeach()
run(git add .gitattributes stone.kvt examples.kvl)
run(git commit -q -m "Two descriptions")

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 before)
  list(GET case 2 after)
  # Change the first line that holds the field.
  run(kvl text ${name})
  string(FIND "${out}" "${before}" at)
  if(at LESS 0)
    message(FATAL_ERROR "kvl text ${name} has no ${before}")
  endif()
  string(LENGTH "${before}" length)
  string(SUBSTRING "${out}" 0 ${at} head)
  math(EXPR rest "${at} + ${length}")
  string(SUBSTRING "${out}" ${rest} -1 tail)
  file(WRITE ${WORK}/changed.json "${head}${after}${tail}")
  run(kvl build ${WORK}/changed.json -o ${name} --force)

  run(git diff -- ${name})
  if(out MATCHES "Binary files")
    message(FATAL_ERROR "git diff of ${name} shows no text:\n${out}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  set(changed "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[-+]" AND NOT line MATCHES "^(---|\\+\\+\\+) ")
      string(REGEX REPLACE "^([-+]) *" "\\1" line "${line}")
      list(APPEND changed "${line}")
    endif()
  endforeach()
  if(NOT changed STREQUAL "-${before};+${after}")
    message(FATAL_ERROR "git diff of ${name} shows other changes than ${before} to ${after}:\n${out}")
  endif()
endforeach()
message(STATUS "git diff shows the changed field of each description")
