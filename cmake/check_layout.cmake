# Fails when docs/layout.md and the source tree disagree: a source file that
# the page does not name, or a name on the page that no file has. Source
# files are the code, build and packaging files (by their endings, and the
# files without one, scripts among them), not the pages, pictures and data
# of docs/, the golden images or the fuzzers' corpora. The page names files
# in tables: a heading with a folder in backticks (`gradient/`) starts that
# folder's section, and each backticked name in the first cell of a row of
# its tables is a file or a pattern (* for any part of a name) relative to
# that folder.
# Run as: cmake -DSOURCE_DIR=... -P check_layout.cmake
cmake_minimum_required(VERSION 3.16)
set(page ${SOURCE_DIR}/docs/layout.md)

# The tree's files, relative to its root, and its source files among them.
file(GLOB_RECURSE tree RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(present "")
set(sources "")
foreach(path IN LISTS tree)
  # Builds, hidden files (but CI's folder), installed npm packages and
  # Python's caches are no part of the tree.
  if(path MATCHES "(^|/)build[^/]*/|^packages/|(^|/)node_modules/|(^|/)__pycache__/|\\.egg-info/" OR
     (path MATCHES "(^|/)\\." AND NOT path MATCHES "^\\.ci/[^.]"))
    continue()
  endif()
  list(APPEND present ${path})
  get_filename_component(name ${path} NAME)
  if(path MATCHES "^tests/fuzz/[a-z_]*corpus/" OR name STREQUAL "LICENSE")
    continue()
  endif()
  if(name MATCHES "\\.(cpp|h|c|js|mjs|ts|py|pyi|cmake|in|html|css|patch|map|ini|supp|tsv|1)$" OR
     name STREQUAL "CMakeLists.txt" OR name STREQUAL "package.json" OR NOT name MATCHES "\\.")
    list(APPEND sources ${path})
  endif()
endforeach()

# The names of the page, as patterns of paths.
file(STRINGS ${page} lines)
set(folder "")
set(in_section OFF)
set(named "")
foreach(line IN LISTS lines)
  if(line MATCHES "^##")
    set(folder "")
    set(in_section OFF)
    string(REGEX MATCHALL "`[^`]*/`" folders "${line}")
    if(folders)
      list(GET folders -1 folder)
      set(in_section ON)
      string(REPLACE "`" "" folder "${folder}")
      string(REGEX REPLACE "^\\./" "" folder "${folder}")
    endif()
  elseif(in_section AND line MATCHES "^\\|([^|]*)\\|")
    string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
      string(REPLACE "`" "" name "${name}")
      list(APPEND named "${folder}${name}")
    endforeach()
  endif()
endforeach()

set(problems "")
set(covered "")
foreach(name IN LISTS named)
  string(REPLACE "." "\\." pattern "${name}")
  string(REPLACE "*" "[^/]*" pattern "${pattern}")
  set(found OFF)
  foreach(path IN LISTS present)
    if(path MATCHES "^${pattern}$")
      set(found ON)
      list(APPEND covered ${path})
    endif()
  endforeach()
  if(NOT found)
    string(APPEND problems "\n  ${name}: named on the page, but no such file")
  endif()
endforeach()
foreach(path IN LISTS sources)
  if(NOT path IN_LIST covered)
    string(APPEND problems "\n  ${path}: a source file that the page does not name")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "docs/layout.md does not match the tree (add each new file to its folder's table):${problems}")
endif()
