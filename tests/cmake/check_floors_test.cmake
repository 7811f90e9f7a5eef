# Runs cmake/check_floors.cmake (CHECK) on small trees written under WORK and fails unless each passes or
# fails as its case says, naming what it must. Each case:
#   name | pass or fail | text the output must hold | files, "path=first line" joined by "~" | links
# (LINKS lines, "target path dep:path", joined by "~"; "-" for none). The core is log and net.
set(ok "#include \"platform/log.hpp\"")
set(cases
  # Every use a floor allows: down a floor, a back end from the app and from another back end, the core
  # within itself and from the server, the tests above the server, and links down the floors.
  "allowed|pass|no include or link runs up a floor|collection/a.cpp=#include \"run/b.hpp\"~run/b.hpp=~apps/tessaro/main.cpp=#include \"platform/sdl/w.hpp\"~platform/sdl/w.hpp=~platform/desktop/d.cpp=#include \"platform/posix/p.hpp\"~platform/posix/p.hpp=~platform/log.cpp=${ok}~platform/log.hpp=~server/s.cpp=#include \"platform/net.hpp\"~platform/net.hpp=~tests/server/t.cpp=#include \"server/s.hpp\"~server/s.hpp=|tessaro_missions missions/a.cpp tessaro_run:run/b.cpp~tessaro_server_lib server/s.cpp tessaro_core:platform/log.cpp~tessaro-server server/main.cpp tessaro_server_lib:server/s.cpp~tessaro_sdl platform/sdl/w.cpp tessaro_png:platform/png/i.cpp tessaro_platform:platform/scene.cpp"
  # The run including the collection above it: the loop the build graph had.
  "up a floor|fail|run/a.cpp:2: includes collection/skin.hpp: collection/ (floor 5) is not below run/ (floor 4)|run/a.cpp=${ok}\n#include \"collection/skin.hpp\"|-"
  "a path from the file's folder|fail|run/a.cpp:1: includes ../collection/skin.hpp|run/a.cpp=#include \"../collection/skin.hpp\"|-"
  # Two subsystems on one floor know nothing of each other.
  "beside on one floor|fail|leaderboard/ (floor 2) is not below shell/ (floor 2)|shell/a.cpp=#include \"leaderboard/x.hpp\"|-"
  "a back end from game code|fail|content/a.cpp:1: includes platform/sdl/w.hpp: platform/sdl/ is a back end|content/a.cpp=#include \"platform/sdl/w.hpp\"|-"
  "a back end from the platform|fail|platform/scene.cpp:1: includes platform/headless/h.hpp|platform/scene.cpp=#include \"platform/headless/h.hpp\"|-"
  "the core reaching out|fail|platform/log.cpp:1: includes platform/scene.hpp: the platform's core uses only itself|platform/log.cpp=#include \"platform/scene.hpp\"|-"
  "the server past the core|fail|server/s.cpp:1: includes platform/scene.hpp: the server uses only the platform's core|server/s.cpp=#include \"platform/scene.hpp\"|-"
  "the server on a game floor|fail|server/s.cpp:1: includes foundations/keys.hpp|server/s.cpp=#include \"foundations/keys.hpp\"|-"
  "a folder with no floor|fail|physics/a.cpp: physics/ has no floor|physics/a.cpp=|-"
  "a link up a floor|fail|tessaro_run (run/) links tessaro_collection: collection/ (floor 5) is not below run/ (floor 4)|run/a.cpp=|tessaro_run run/a.cpp tessaro_collection:collection/b.cpp"
  "a back end linked by game code|fail|tessaro_content (content/) links tessaro_headless: platform/headless/ is a back end|content/a.cpp=|tessaro_content content/a.cpp tessaro_headless:platform/headless/h.cpp"
  "the server linking the platform|fail|tessaro_server_lib (server/) links tessaro_platform: the server links only tessaro_core|server/s.cpp=|tessaro_server_lib server/s.cpp tessaro_platform:platform/scene.cpp"
)
set(n 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 name)
  list(GET fields 1 expect)
  list(GET fields 2 text)
  list(GET fields 3 files)
  list(GET fields 4 links)
  math(EXPR n "${n} + 1")
  set(tree ${WORK}/${n})
  file(REMOVE_RECURSE ${tree})
  string(REPLACE "~" ";" files "${files}")
  foreach(f IN LISTS files)
    string(FIND "${f}" "=" at)
    string(SUBSTRING "${f}" 0 ${at} path)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${f}" ${at} -1 content)
    file(WRITE ${tree}/${path} "${content}\n")
  endforeach()
  set(link_arg "")
  if(NOT links STREQUAL "-")
    string(REPLACE "~" "\n" links "${links}")
    file(WRITE ${WORK}/${n}.links "${links}\n")
    set(link_arg -DLINKS=${WORK}/${n}.links)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} "-DCORE=log;net" ${link_arg} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  string(REGEX REPLACE "\n +" " " all "${all}") # cmake wraps its error messages
  if((expect STREQUAL "pass") AND NOT (rc EQUAL 0))
    message(FATAL_ERROR "${name}: failed, should pass:\n${all}")
  elseif((expect STREQUAL "fail") AND (rc EQUAL 0))
    message(FATAL_ERROR "${name}: passed, should fail:\n${all}")
  endif()
  string(FIND "${all}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the output lacks '${text}':\n${all}")
  endif()
endforeach()
