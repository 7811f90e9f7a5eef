# Keeps the tree's folders one way: a file includes from its own folder or from a folder on a lower floor,
# and a target links only targets of its own folder or of lower floors. ctest runs it on the tree
# (Build.NoIncludeOrLinkRunsUpAFloor):
#   cmake -DROOT=<tree> -DCORE=<the core's files from platform/, no extension> [-DLINKS=<file>]
#         -P cmake/check_floors.cmake
# LINKS lists the targets' direct links, one "target path dep:path..." a line, each path where the
# target's first source is (written at configure time by tessaro_write_links). Every break is printed;
# the check fails if there is one.
cmake_minimum_required(VERSION 3.25)

# The floors, lowest first (CONVENTIONS.md says what each floor may use).
set(floors
  "platform 0"
  "foundations 1" "server 1"
  "shell 2" "leaderboard 2"
  "track 3"
  "run 4"
  "collection 5"
  "missions 6"
  "content 7"
  "apps 8"
  "tests 9"
  "bench 10" "fuzz 10")
# The platform's own parts stand on its floor with it: the service interfaces (platform/ itself), the
# runtime, the UI toolkit, the utilities and the headless stand-ins. They use one another, but the
# utilities use only themselves, the interfaces and the stand-ins know no widget, and the stand-ins are
# used only by the runtime (what it falls back on for a service it is not given), the back ends and the
# back ends' users.
set(platform_parts runtime ui util headless)
# The back ends (every other platform/<name>/) stand beside the game's floors, just above platform/: they
# use the platform and each other, and only these folders use them.
set(back_end_floor 1)
set(back_end_users apps tests bench fuzz)
# The platform's core (platform/<path>.hpp and .cpp for each path of CORE, from platform/, library
# tessaro_core) uses only itself, and the server uses nothing else of the tree.
set(core_library tessaro_core)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "check_floors: ROOT must name the tree (-DROOT=...)")
endif()

# The floor's folder of a path relative to ROOT: its top folder, or platform/<name> for a back end.
function(folder_of path out)
  if(path MATCHES "^platform/([^/]+)/")
    set(${out} "platform/${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    string(REGEX MATCH "^[^/]+" top "${path}")
    set(${out} "${top}" PARENT_SCOPE)
  endif()
endfunction()

# Whether a folder is the platform itself or one of its parts (not a back end).
function(platform_part folder out)
  set(part FALSE)
  if(folder STREQUAL "platform")
    set(part TRUE)
  elseif(folder MATCHES "^platform/(.+)$" AND CMAKE_MATCH_1 IN_LIST platform_parts)
    set(part TRUE)
  endif()
  set(${out} ${part} PARENT_SCOPE)
endfunction()

function(floor_of folder out)
  set(found "")
  platform_part("${folder}" part)
  if(part)
    set(found 0)
  elseif(folder MATCHES "^platform/")
    set(found ${back_end_floor})
  else()
    foreach(entry IN LISTS floors)
      string(REPLACE " " ";" pair "${entry}")
      list(GET pair 0 name)
      if(name STREQUAL folder)
        list(GET pair 1 found)
      endif()
    endforeach()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# A file's path from platform/ without its extension (util/log), as CORE names the core; else empty.
function(core_name path out)
  set(name "")
  if(path MATCHES "^platform/(.+)\\.[^./]+$")
    set(name "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Empty when `from` may use `to` (two folders), else why not.
function(why_not from to out)
  set(why "")
  floor_of("${from}" from_floor)
  floor_of("${to}" to_floor)
  platform_part("${from}" from_part)
  platform_part("${to}" to_part)
  set(stand_in_users platform/runtime ${back_end_users})
  if(from STREQUAL to)
  elseif(to_floor STREQUAL "")
    set(why "${to}/ has no floor")
  elseif(from STREQUAL "platform/util" AND NOT to STREQUAL "platform/util")
    set(why "the platform's utilities use only themselves")
  elseif(to STREQUAL "platform/headless")
    if(NOT from IN_LIST stand_in_users AND (from_part OR NOT from MATCHES "^platform/"))
      set(why "platform/headless/ holds the stand-ins, which only the runtime, the back ends and ${back_end_users} use")
    endif()
  elseif(to_part)
    if(to STREQUAL "platform/ui" AND (from STREQUAL "platform" OR from STREQUAL "platform/headless"))
      set(why "the service interfaces and their stand-ins know no widget")
    endif()
  elseif(to MATCHES "^platform/")
    if(from_part OR (NOT from MATCHES "^platform/" AND NOT from IN_LIST back_end_users))
      set(why "${to}/ is a back end, which only ${back_end_users} and the other back ends use")
    endif()
  elseif(NOT to_floor LESS from_floor)
    set(why "${to}/ (floor ${to_floor}) is not below ${from}/ (floor ${from_floor})")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

set(breaks "")

# Every source file, by top folder (build trees and hidden folders aside).
file(GLOB tops RELATIVE "${ROOT}" "${ROOT}/*")
set(files "")
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY "${ROOT}/${top}" OR top MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.hpp" "${ROOT}/${top}/*.h"
    "${ROOT}/${top}/*.c")
  list(APPEND files ${found})
endforeach()

foreach(file IN LISTS files)
  folder_of("${file}" from)
  floor_of("${from}" from_floor)
  if(from_floor STREQUAL "")
    list(APPEND breaks "${file}: ${from}/ has no floor (cmake/check_floors.cmake lists them)")
    continue()
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  core_name("${file}" name)
  set(in_core FALSE)
  if(name AND name IN_LIST CORE)
    set(in_core TRUE)
  endif()
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  if(NOT includes)
    continue()
  endif()
  file(READ "${ROOT}/${file}" text)
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"")
      continue() # the rest of a line a ";" split
    endif()
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    # A path from the tree's top, or else from the including file's folder.
    string(REGEX MATCH "^[^/]+" first "${included}")
    floor_of("${first}" first_floor)
    if(included MATCHES "/" AND NOT included MATCHES "^\\.\\.?/"
       AND (IS_DIRECTORY "${ROOT}/${first}" OR NOT first_floor STREQUAL ""))
      set(target "${included}")
    else()
      get_filename_component(absolute "${included}" ABSOLUTE BASE_DIR "${ROOT}/${dir}")
      file(RELATIVE_PATH target "${ROOT}" "${absolute}")
      if(target MATCHES "^\\.\\./")
        continue() # outside the tree
      endif()
    endif()
    folder_of("${target}" to)
    why_not("${from}" "${to}" why)
    core_name("${target}" target_name)
    platform_part("${to}" to_part)
    if(why STREQUAL "" AND to_part AND NOT target_name IN_LIST CORE)
      if(in_core)
        set(why "the platform's core uses only itself")
      elseif(from STREQUAL "server")
        set(why "the server uses only the platform's core")
      endif()
    endif()
    if(NOT why STREQUAL "")
      string(FIND "${text}" "${line}" at)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX MATCHALL "\n" newlines "${before}")
      list(LENGTH newlines n)
      math(EXPR n "${n} + 1")
      list(APPEND breaks "${file}:${n}: includes ${included}: ${why}")
    endif()
  endforeach()
endforeach()

if(LINKS)
  file(STRINGS "${LINKS}" targets)
  foreach(entry IN LISTS targets)
    string(REPLACE " " ";" fields "${entry}")
    list(POP_FRONT fields name place)
    folder_of("${place}" from)
    foreach(dep IN LISTS fields)
      string(REPLACE ":" ";" pair "${dep}")
      list(GET pair 0 dep_name)
      list(GET pair 1 dep_place)
      folder_of("${dep_place}" to)
      why_not("${from}" "${to}" why)
      if(why STREQUAL "" AND from STREQUAL "server" AND NOT to STREQUAL "server" AND NOT dep_name STREQUAL core_library)
        set(why "the server links only ${core_library}")
      endif()
      if(NOT why STREQUAL "")
        list(APPEND breaks "${name} (${from}/) links ${dep_name}: ${why}")
      endif()
    endforeach()
  endforeach()
endif()

list(LENGTH files checked)
if(breaks)
  list(JOIN breaks "\n" text)
  message(FATAL_ERROR "What runs up a floor:\n${text}")
endif()
message(STATUS "check_floors: ${checked} files, no include or link runs up a floor")
