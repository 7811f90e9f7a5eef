# Runs cmake/check_floors.cmake (CHECK) on small trees written under WORK and fails unless each passes or
# fails as its case says, naming what it must. Each case:
#   name | pass or fail | text the output must hold | files, "path=first line" joined by "~" | links
# (LINKS lines, "target path dep:path", joined by "~"; "-" for none). The core is util/log and net.
set(ok "#include \"platform/util/log.hpp\"")
set(cases
  # Every use a floor allows: down a floor, a back end from the app and from another back end, the core
  # within itself and from the server, the tests above the server, and links down the floors.
  "allowed|pass|no include or link runs up a floor|collection/a.cpp=#include \"run/b.hpp\"~run/b.hpp=~apps/tessaro/main.cpp=#include \"platform/sdl/w.hpp\"~platform/sdl/w.hpp=~platform/desktop/d.cpp=#include \"platform/posix/p.hpp\"~platform/posix/p.hpp=~platform/util/log.cpp=${ok}~platform/util/log.hpp=~server/s.cpp=#include \"platform/net.hpp\"~platform/net.hpp=~tests/server/t.cpp=#include \"server/s.hpp\"~server/s.hpp=|tessaro_missions missions/a.cpp tessaro_run:run/b.cpp~tessaro_server_lib server/s.cpp tessaro_core:platform/util/log.cpp~tessaro-server server/main.cpp tessaro_server_lib:server/s.cpp~tessaro_sdl platform/sdl/w.cpp tessaro_png:platform/png/i.cpp tessaro_platform:platform/runtime/scene.cpp"
  # Within the platform: the interfaces, the runtime and the UI use one another and the utilities, the
  # runtime falls back on the stand-ins, which a back end, the app and a test may use too.
  "the platform's parts|pass|no include or link runs up a floor|platform/audio.cpp=#include \"platform/runtime/runtime.hpp\"~platform/runtime/runtime.hpp=#include \"platform/ui/ui_layout.hpp\"~platform/ui/ui_layout.hpp=#include \"platform/runtime/scene.hpp\"~platform/runtime/scene.hpp=#include \"platform/util/math.hpp\"~platform/util/math.hpp=~platform/runtime/runtime.cpp=#include \"platform/headless/r.hpp\"~platform/headless/r.hpp=#include \"platform/audio.hpp\"~platform/audio.hpp=~platform/sqlite/s.cpp=#include \"platform/headless/r.hpp\"~apps/tessaro/main.cpp=#include \"platform/headless/r.hpp\"~tests/run/t.cpp=#include \"platform/headless/r.hpp\"~content/c.cpp=#include \"platform/ui/ui_layout.hpp\"|-"
  # The run including the collection above it: the loop the build graph had.
  "up a floor|fail|run/a.cpp:2: includes collection/skin.hpp: collection/ (floor 5) is not below run/ (floor 4)|run/a.cpp=${ok}\n#include \"collection/skin.hpp\"|-"
  "a path from the file's folder|fail|run/a.cpp:1: includes ../collection/skin.hpp|run/a.cpp=#include \"../collection/skin.hpp\"|-"
  # Two subsystems on one floor know nothing of each other.
  "beside on one floor|fail|leaderboard/ (floor 2) is not below shell/ (floor 2)|shell/a.cpp=#include \"leaderboard/x.hpp\"|-"
  "a back end from game code|fail|content/a.cpp:1: includes platform/sdl/w.hpp: platform/sdl/ is a back end|content/a.cpp=#include \"platform/sdl/w.hpp\"|-"
  "a back end from the platform|fail|platform/runtime/scene.cpp:1: includes platform/sdl/w.hpp: platform/sdl/ is a back end|platform/runtime/scene.cpp=#include \"platform/sdl/w.hpp\"|-"
  # The stand-ins stay out of the interfaces and of game code, and the utilities out of everything else.
  "a stand-in from an interface|fail|platform/audio.hpp:1: includes platform/headless/r.hpp: platform/headless/ holds the stand-ins|platform/audio.hpp=#include \"platform/headless/r.hpp\"|-"
  "a stand-in from game code|fail|content/a.cpp:1: includes platform/headless/r.hpp: platform/headless/ holds the stand-ins|content/a.cpp=#include \"platform/headless/r.hpp\"|-"
  "a stand-in using the UI|fail|platform/headless/r.cpp:1: includes platform/ui/widgets.hpp: the service interfaces and their stand-ins know no widget|platform/headless/r.cpp=#include \"platform/ui/widgets.hpp\"|-"
  "an interface using the UI|fail|platform/render.hpp:1: includes platform/ui/widgets.hpp: the service interfaces and their stand-ins know no widget|platform/render.hpp=#include \"platform/ui/widgets.hpp\"|-"
  "a utility reaching out|fail|platform/util/random.cpp:1: includes platform/runtime/scene.hpp: the platform's utilities use only themselves|platform/util/random.cpp=#include \"platform/runtime/scene.hpp\"|-"
  "the core reaching out|fail|platform/net.cpp:1: includes platform/input.hpp: the platform's core uses only itself|platform/net.cpp=#include \"platform/input.hpp\"|-"
  "the server past the core|fail|server/s.cpp:1: includes platform/runtime/scene.hpp: the server uses only the platform's core|server/s.cpp=#include \"platform/runtime/scene.hpp\"|-"
  "the server on a game floor|fail|server/s.cpp:1: includes foundations/keys.hpp|server/s.cpp=#include \"foundations/keys.hpp\"|-"
  "a folder with no floor|fail|physics/a.cpp: physics/ has no floor|physics/a.cpp=|-"
  "a link up a floor|fail|tessaro_run (run/) links tessaro_collection: collection/ (floor 5) is not below run/ (floor 4)|run/a.cpp=|tessaro_run run/a.cpp tessaro_collection:collection/b.cpp"
  "a back end linked by game code|fail|tessaro_content (content/) links tessaro_sqlite: platform/sqlite/ is a back end|content/a.cpp=|tessaro_content content/a.cpp tessaro_sqlite:platform/sqlite/s.cpp"
  "the server linking the platform|fail|tessaro_server_lib (server/) links tessaro_platform: the server links only tessaro_core|server/s.cpp=|tessaro_server_lib server/s.cpp tessaro_platform:platform/runtime/scene.cpp"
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
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} "-DCORE=util/log;net" ${link_arg} -P ${CHECK}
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
