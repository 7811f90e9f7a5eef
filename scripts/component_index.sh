#!/usr/bin/env bash
# Prints the component index kept in CONVENTIONS.md: each game component, the header that declares it, the
# content files that add it to the scene (or the game code that adds it at run time) and the tests that
# drive it: those of the subsystem's own test folder that use the type, else any test that uses it, else
# (for a header of one component) the tests that include its header; the tests found by hand that drive it
# through the whole game without naming it (`through` below) come after; "-" when none does.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A through=(
  [EconomyMigration]=tests/foundations/saved_progress_test.cpp [ChangeVolume]=tests/game/settings_test.cpp
  [OptionMenu]=tests/game/settings_test.cpp [reinitialisation]=tests/game/settings_test.cpp
  [inputFieldName]=tests/leaderboard/client_rules_test.cpp [PauseMenu]=tests/game/pause_test.cpp
  [sortieDePause]=tests/game/pause_test.cpp [PlayAgainStart]=tests/game/game_over_choice_test.cpp
  [trailer]=tests/game/trailer_test.cpp [insane]=tests/game/trailer_test.cpp
  [Presentation]=tests/game/trailer_test.cpp [munBehavijour]=tests/game/trailer_test.cpp
  [notif]=tests/collection/daily_reward_test.cpp [Destroyroulette]=tests/collection/roulette_test.cpp
  [HighScore]=tests/game/game_test.cpp [videoRecompense]=tests/game/game_test.cpp
  [PlayerGestion]=tests/missions/missions_test.cpp [MySkinPresentation]=tests/collection/skin_viewer_test.cpp
)
list() { tr '\n' ' ' | sed -E 's/ +$//; s/ /, /g'; }
uses() { git grep -lP "(?<![:\w])$1(?=\s*[>*&]|::|\s*\{)" -- "$2" || true; }
echo "| Component | Declared in | Built by | Tests |"
echo "|---|---|---|---|"
for dir in foundations shell leaderboard track run collection missions; do
  for header in $(git ls-files "$dir/*.hpp"); do
    declared=$(grep -cP '^class [^\s:<]+( final)? : public (ComponentOf|LinkedByPlayerGestion|MissionKind)<' "$header" || true)
    { grep -oP '^class \K[^\s:<]+(?=( final)? : public (ComponentOf|LinkedByPlayerGestion|MissionKind)<)' "$header" ||
      true; } | while read -r name; do
      built=$({ git grep -lP "addComponent<(tessaro::)?$name>" -- 'content/' || true; } | list)
      if [ -z "$built" ]; then
        built=$({ git grep -lP "addComponent<(tessaro::)?$name>" -- foundations shell leaderboard track run \
          collection missions || true; } | list)
        built=${built:+"at run time: $built"}
      fi
      tests=$(uses "$name" "tests/$dir/*_test.cpp" | list)
      [ -z "$tests" ] && tests=$(uses "$name" 'tests/*_test.cpp' | list)
      [ -z "$tests" ] && [ "$declared" = 1 ] &&
        tests=$({ git grep -lF "#include \"$header\"" -- 'tests/*_test.cpp' || true; } | list)
      more=${through[$name]:-}
      [ -n "$more" ] && [[ ", $tests, " != *", $more, "* ]] && tests=${tests:+"$tests, "}$more
      echo "| \`$name\` | $header | ${built:-not in the scene} | ${tests:--} |"
    done
  done
done
