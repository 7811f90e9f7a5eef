#pragma once
// Every saved preference key, defined once. Keys are case-sensitive; some families are built at run time
// (skin names, game indices, friends) by the helpers at the bottom.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro::keys {

inline constexpr std::string_view firstLaunch = "firstLaunch"; // 1 once the first-launch values are written
inline constexpr std::string_view Coin = "Coin";               // the gem wallet: gems to spend
inline constexpr std::string_view CoinAll = "CoinAll";         // gems collected over every game
inline constexpr std::string_view GemmesM = "GemmesM";         // gem multiplier level: gems a pickup adds
inline constexpr std::string_view SlowMotionDuration = "SlowMotionDuration"; // slow-motion duration level
inline constexpr std::string_view SlowMotionStreght = "SlowMotionStreght";   // slow-motion strength level
inline constexpr std::string_view HighScore = "HighScore";                   // the best score of any game
inline constexpr std::string_view LastScore = "LastScore";                   // the last finished game's score
inline constexpr std::string_view nbrParties = "nbrParties";                 // finished games
inline constexpr std::string_view Moyenne = "Moyenne"; // average score of the finished games (float)
inline constexpr std::string_view saphir = "saphir";   // sapphires picked up over every game
inline constexpr std::string_view Skin = "Skin";       // catalogue index of the worn skin
// 1 from a roulette win until the shop's grid shows (the skin button calls for attention meanwhile).
inline constexpr std::string_view NewSkin = "NewSkin";
// Index of the next draw's price in the roulette's price table.
inline constexpr std::string_view SkinPrix = "SkinPrix";
// 1 once the economy migration has run.
inline constexpr std::string_view newEconomicSystem = "newEconomicSystem";
inline constexpr std::string_view Day = "Day";     // the daily-reward streak day
inline constexpr std::string_view Time = "Time";   // local date and time of the daily-reward reference (text)
inline constexpr std::string_view decor = "decor"; // id of the applied decor theme
inline constexpr std::string_view decor10k = "10k"; // 1 once decor theme 1 is bought
inline constexpr std::string_view decor40k = "40k"; // 1 once decor theme 3 is bought
inline constexpr std::string_view decor30k = "30k"; // 1 once decor theme 2 is bought
// 1 once the player has opened the leaderboard.
inline constexpr std::string_view scoardboarduse = "scoardboarduse";
inline constexpr std::string_view MissionEnCours = "MissionEnCours"; // code of the current mission (text)
// Progress of the current mission.
inline constexpr std::string_view MissionProgression = "MissionProgression";
inline constexpr std::string_view MissionC = "C"; // missions of kind "C" completed (the other three alike)
inline constexpr std::string_view MissionCP = "CP";
inline constexpr std::string_view MissionG = "G";
inline constexpr std::string_view MissionGP = "GP";
inline constexpr std::string_view Reset = "Reset"; // 1 once the first mission is set up
inline constexpr std::string_view Name = "Name";   // the leaderboard pseudo (text)
inline constexpr std::string_view id = "id";       // the player's id on the score server, -1: none yet
inline constexpr std::string_view Classement = "Classement"; // the player's rank in the last table received
inline constexpr std::string_view Tuto = "Tuto";             // present once the tutorial no longer starts
// Never written: only deleted by a developer's shop reset.
inline constexpr std::string_view Tutoriel = "Tutoriel";
inline constexpr std::string_view reverse = "reverse";       // steering direction: 1 normal, 2 inverted
inline constexpr std::string_view sensivity = "sensivity";   // steering sensitivity (float)
inline constexpr std::string_view offfingers = "offfingers"; // hold-to-play: 1 on, 0 off
inline constexpr std::string_view Mute = "Mute";             // the sound switch: nonzero sound on, 0 off
inline constexpr std::string_view Review = "Review";         // 1 once the review prompt has shown
// The settings' volume levels (floats, 0 to 1; absent reads as full volume).
inline constexpr std::string_view MusicVolume = "MusicVolume";
inline constexpr std::string_view EffectsVolume = "EffectsVolume";
// The settings' SHOW FPS: 1 shows the frame-rate readout (absent or 0: hidden, unless --dev-tools).
inline constexpr std::string_view ShowFps = "ShowFps";
// Steps that span several frames leave a record while they are under way, written in the same frame as
// what they have already changed, so a quit or a crash in between is finished at the next scene load.
// The price of a roulette draw paid whose skin is not granted yet (the strip still turning).
inline constexpr std::string_view DrawPaid = "DrawPaid";
// The gems of a daily reward granted (its day and time written) and not paid yet (the panel still up).
inline constexpr std::string_view DailyRewardOwed = "DailyRewardOwed";

// Skin ownership keys the code names itself (every other one is a catalogue name, read from the scene).
inline constexpr std::string_view Rouge = "Rouge"; // the free skin, owned by every player
// The skins a shop reset takes back, in the order it writes them.
inline constexpr std::string_view ResetSkins[] = {"Vert", "Bleu", "Jaune", "Bleu ciel", "Violet", "smiley"};

// A key built at run time, held in a small fixed buffer (no allocation): the score of game n ("0", "1"...)
// or the friend at position n ("0f", "1f"...).
class BuiltKey {
  public:
    std::string_view view() const { return {buf_, size_}; }
    operator std::string_view() const { return view(); }

  private:
    friend BuiltKey gameScore(int64_t index);
    friend BuiltKey friendName(int64_t index);
    char buf_[24] = {};
    size_t size_ = 0;
};

inline BuiltKey gameScore(int64_t index) {
    BuiltKey k;
    k.size_ = static_cast<size_t>(std::to_chars(k.buf_, k.buf_ + sizeof(k.buf_), index).ptr - k.buf_);
    return k;
}

// The game index a key stands for, when it is exactly what gameScore writes: decimal digits with no
// sign and no leading zero, within the integer range ("07", "1f", "-1" are not game keys).
inline std::optional<int32_t> gameIndexOf(std::string_view key) {
    if (key.empty() || key[0] < '0' || key[0] > '9' || (key.size() > 1 && key[0] == '0'))
        return std::nullopt;
    int32_t index = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (ec != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return index;
}
// Every game key sorts from "0" (included) to ":" (excluded), the character after '9'.
inline constexpr std::string_view firstGameKey = "0";
inline constexpr std::string_view pastLastGameKey = ":";

inline BuiltKey friendName(int64_t index) {
    BuiltKey k;
    k.size_ = static_cast<size_t>(std::to_chars(k.buf_, k.buf_ + sizeof(k.buf_) - 1, index).ptr - k.buf_);
    k.buf_[k.size_++] = 'f';
    return k;
}

} // namespace tessaro::keys
