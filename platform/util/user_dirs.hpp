#pragma once
// Where a desktop application keeps its files, by the XDG base-directory rules: the variable when it
// holds an absolute path (relative values are invalid and ignored, as desktop tools do), else the usual
// place under $HOME; empty when neither is known.
#include <filesystem>

namespace tessaro {

// variable (e.g. "XDG_STATE_HOME") / app, else $HOME / underHome (e.g. ".local/state") / app.
std::filesystem::path userDir(const char* variable, const char* underHome, const char* app = "tessaro");
// Settings the player edits: $XDG_CONFIG_HOME/tessaro, else ~/.config/tessaro.
inline std::filesystem::path userConfigDir() {
    return userDir("XDG_CONFIG_HOME", ".config");
}
// What the game keeps between launches but nobody needs to back up (the log, the window's place):
// $XDG_STATE_HOME/tessaro, else ~/.local/state/tessaro.
inline std::filesystem::path userStateDir() {
    return userDir("XDG_STATE_HOME", ".local/state");
}
// What the game can make again but keeps to start sooner (the window's shader programs):
// $XDG_CACHE_HOME/tessaro, else ~/.cache/tessaro.
inline std::filesystem::path userCacheDir() {
    return userDir("XDG_CACHE_HOME", ".cache");
}

} // namespace tessaro
