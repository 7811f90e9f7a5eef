#pragma once
// The launches that check or play a run's proof, and then stop: --verify, --watch-file and --watch.
#include <string>

#include "apps/tessaro/options.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/util/log.hpp"

namespace tessaro::app {

// --verify: replays the proof of a file (or "-", standard input) in memory and prints one JSON line; the
// exit code: 0 when it holds.
int verify(const std::string& file);

// --watch-file, --watch: a run's proof from a file, or the named player's verified one from the server;
// played in the window, or headless replayed and told in one JSON line.
int watch(const Options& opt, const AppSettings& settings, const KeyBindings& keys, Log& log);

} // namespace tessaro::app
