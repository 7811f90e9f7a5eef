#pragma once
// Configuration values of the build that the game logic does not fix; the command line may override them.
#include <string>

namespace tessaro {

struct AppSettings {
    std::string appVersion = "1.0";
    std::string leaderboardHost = "127.0.0.1";
    int leaderboardPort = 4444;
    // Where the store pages live; the paths and query keys are the game's own.
    std::string storeAddress = "https://play.google.com";
    std::string secondStoreAddress = "https://apps.apple.com";
    std::string rewardedAdUnit = "tessaro-revive";
    // "android", "ios" or anything else (desktop): picks the platform text of leaderboard uploads.
    std::string devicePlatform = "desktop";
    // A filming build: the trailer's show of skins and decors plays in every scene (--trailer).
    bool trailer = false;
    // The developer's colour tool in the main menu: a developer build (-DTESSARO_DEV_TOOLS=ON) has it,
    // any build behind --dev-tools.
#ifdef TESSARO_DEV_TOOLS
    bool devTools = true;
#else
    bool devTools = false;
#endif
};

} // namespace tessaro
