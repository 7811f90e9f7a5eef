/*
 * Follows the running game and writes what happens in it to out_ as JSON, one object per line.
 * Once a frame afterFrame compares counters kept by the scene's components (purchases, draws,
 * captures, table drawings, the last game over) with the values already reported, and writes a
 * line where they differ. Those components are looked up again by sceneStarted, which afterFrame
 * runs first whenever the scene load count has changed. sceneEnded adds a summary, measured from
 * the baselines sceneStarted took.
 */
#include "apps/tessaro/game_report.hpp"

#include <cmath>
#include <string>

#include "collection/gestion_upgrades.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "collection/skin.hpp"
#include "collection/tirage.hpp"
#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "foundations/saved_progress.hpp"
#include "leaderboard/connexion_server.hpp"
#include "leaderboard/new_player_score.hpp"
#include "missions/gestion_mission.hpp"
#include "run/deplacemennt.hpp"
#include "run/tutoriel.hpp"
#include "shell/screenshot.hpp"
#include "track/changement_decore.hpp"

namespace tessaro::app {

std::string jsonText(std::string_view s) {
    std::string out = "\"";
    // Unsigned matters: where char is signed, the bytes of an accented letter would be negative
    // and fall into the control byte branch.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            // Six characters and the terminating zero need 7 bytes.
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

namespace {
// A JSON number, or null for what JSON cannot hold (NaN, infinities).
std::string number(double v) {
    if (!std::isfinite(v))
        return "null";
    char b[32];
    // Nine significant digits are enough to read a float back exactly.
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}
} // namespace

double GameReport::wallSeconds() const {
    return std::chrono::duration<double>(clock::now() - wallStart_).count();
}

// Takes the baselines and component pointers for the scene now loaded. It has to run before any
// check reads those pointers, since the earlier ones belong to the scene before.
void GameReport::sceneStarted() {
    sceneLoadSeen_ = rt_.sceneLoads();
    sceneStartFrame_ = rt_.time().frameCount();
    sceneStartSteps_ = rt_.time().fixedStepCount();
    sceneStartGameTime_ = rt_.time().timePrecise();
    // Reset so that a game over at the same step number as the previous scene's last one still
    // counts as new.
    lastGameOverStep_ = -1;
    revivedThisScene_ = false;
    strtBefore_ = false;
    player_ = content::player(rt_.scene());
    GameObject* leaderboard = rt_.scene().findAny(names::object::Leaderboard);
    server_ = leaderboard ? leaderboard->getComponent<ConnexionServer>() : nullptr;
    tableDrawings_ = 0;
    Tutoriel* tutorial = player_ ? player_->gameObject().getComponent<Tutoriel>() : nullptr;
    tutorialOn_ = tutorial && tutorial->enabled();
    Scene& s = rt_.scene();
    // The second argument only tells the component type T; its value is never used, so the member
    // being assigned can serve.
    auto find = [&s]<class T>(const char* name, T*) -> T* {
        GameObject* o = s.findAny(name);
        return o ? o->getComponent<T>() : nullptr;
    };
    decor_ = find(names::object::Decor, decor_);
    upgrades_ = find(names::object::Upgrades, upgrades_);
    daily_ = find(names::object::PanelDailyRecompense, daily_);
    missions_ = find(names::object::Missions, missions_);
    decorsBought_ = upgradesBought_ = dailyPaid_ = 0;
    shop_ = content::skinShop(rt_.scene());
    drawsSeen_ = 0;
    GameObject* sharing = rt_.scene().findAny(names::object::Screenshot);
    screenshot_ = sharing ? sharing->getComponent<screenshot>() : nullptr;
    capturesSeen_ = 0;
    // Zero stands for no screen, so the first screen in front gets its line even if its id was the
    // last one reported.
    screenSeen_ = 0;
}

// The screen that answers the keys, each time another one comes in front: where a script's presses land.
void GameReport::screenLine() {
    if (!screens)
        return;
    uint64_t id = rt_.navigation().currentScreen();
    if (id == screenSeen_)
        return;
    // Remembered even when no line follows. If the ids go 12, 0, 12, screen 12 is written twice,
    // because the 0 between them was noted.
    screenSeen_ = id;
    GameObject* o = id ? rt_.scene().get(id) : nullptr;
    if (!o)
        return;
    std::fprintf(out_, "{\"screen\":%s,\"frame\":%lld}\n", jsonText(o->name()).c_str(),
                 static_cast<long long>(rt_.time().frameCount()));
    std::fflush(out_);
}

// The collection a game or scene line carries: the wallet, the worn skin, the skins owned.
std::string GameReport::collectionFields() const {
    const Preferences& prefs = rt_.prefs();
    char b[96];
    // The fragment starts with a comma because it is spliced in after other fields. Its 25 fixed
    // characters and three ints of at most 11 characters fit the buffer.
    std::snprintf(b, sizeof b, ",\"coin\":%d,\"skin\":%d,\"owned\":%d", prefs.getInt(keys::Coin),
                  prefs.getInt(keys::Skin), shop_ ? static_cast<int>(shop_->ownedCount()) : 0);
    return b;
}

// A line for each roulette draw finished since the last frame.
void GameReport::reportDraws() {
    tirage* roulette = shop_ ? shop_->tirage_ : nullptr;
    if (!roulette || roulette->drawsFinished() == drawsSeen_)
        return;
    drawsSeen_ = roulette->drawsFinished();
    const tirage::Result& r = roulette->lastResult();
    const size_t i = static_cast<size_t>(r.won);
    // The two lists are checked separately, as skin_commun may be shorter than Skin1. When the
    // skin is not known, name and rarity are empty strings but won still carries the raw number.
    const bool known = r.won >= 0 && i < shop_->Skin1.size() && shop_->Skin1[i];
    std::string name = known ? shop_->Skin1[i]->name() : std::string();
    std::string rarity = known && i < shop_->skin_commun.size() ? shop_->skin_commun[i] : std::string();
    // draws_ is not reset by sceneStarted, so the numbering runs on across scenes.
    std::fprintf(out_, "{\"draw\":%d,\"won\":%d,\"name\":%s,\"rarity\":%s,\"price\":%d,\"coin\":%d}\n",
                 ++draws_, r.won, jsonText(name).c_str(), jsonText(rarity).c_str(), r.price,
                 rt_.prefs().getInt(keys::Coin));
    std::fflush(out_);
}

// The progress a game line carries: the decor, the current mission, the streak, the multiplier.
std::string GameReport::progressFields() const {
    Preferences& prefs = rt_.prefs();
    char buf[256];
    // Without a missions component the progress and target are 0, while the mission itself still
    // comes from the preferences.
    std::snprintf(buf, sizeof buf,
                  ",\"decor\":%d,\"mission\":%s,\"mission_progress\":%d,\"mission_target\":%d,\"day\":%d,"
                  "\"gem_multiplier\":%d",
                  prefs.getInt(keys::decor), jsonText(prefs.getString(keys::MissionEnCours)).c_str(),
                  missions_ ? missions_->actuallProgression : 0, missions_ ? missions_->actualObjectif : 0,
                  prefs.getInt(keys::Day), prefs.getInt(keys::GemmesM));
    return buf;
}

// A line for each purchase and each daily reward paid since the last frame.
void GameReport::reportPurchases() {
    // Read once, so a decor and an upgrade bought in the same frame both show the balance left
    // after the two.
    const int32_t coin = rt_.prefs().getInt(keys::Coin);
    if (decor_ && decor_->purchases() != decorsBought_) {
        decorsBought_ = decor_->purchases();
        auto bought = decor_->lastPurchase();
        std::fprintf(out_, "{\"buy\":\"decor\",\"level\":%d,\"price\":%d,\"coin\":%d}\n", bought.id,
                     bought.price, coin);
    }
    if (upgrades_ && upgrades_->purchases() != upgradesBought_) {
        upgradesBought_ = upgrades_->purchases();
        auto bought = upgrades_->lastPurchase();
        std::fprintf(out_, "{\"buy\":%s,\"level\":%d,\"price\":%lld,\"coin\":%d}\n",
                     jsonText(bought.rule ? bought.rule->journal : "").c_str(), bought.level,
                     static_cast<long long>(bought.price), coin);
    }
    if (daily_ && daily_->payments() != dailyPaid_) {
        dailyPaid_ = daily_->payments();
        auto paid = daily_->lastPayment();
        std::fprintf(out_, "{\"daily\":%d,\"gems\":%d}\n", paid.day, paid.gems);
    }
}

void GameReport::screenshotLine() {
    if (!screenshot_ || screenshot_->captures() == capturesSeen_)
        return;
    capturesSeen_ = screenshot_->captures();
    std::fprintf(out_, "{\"screenshot\":%s,\"width\":%d,\"height\":%d}\n",
                 jsonText(screenshot_->filePath).c_str(), screenshot_->lastWidth(),
                 screenshot_->lastHeight());
    std::fflush(out_);
}

void GameReport::tableLine() {
    if (!server_ || server_->tableDrawings() == tableDrawings_)
        return;
    tableDrawings_ = server_->tableDrawings();
    std::string line = "{\"table\":[";
    // A flag rather than the index decides the comma, since rows without the component are skipped
    // and could include the first.
    bool firstRow = true;
    for (GameObject* o : server_->shownRows()) {
        newPlayerScore* row = o ? o->getComponent<newPlayerScore>() : nullptr;
        if (!row)
            continue;
        line += firstRow ? "" : ",";
        firstRow = false;
        // The player's own row is recognised by its add-friend button being inactive; a row with
        // no button at all is not taken for the player's. The shown text is preferred as the name,
        // with the row's own name as fallback.
        line += "{\"rank\":" + std::to_string(row->rank()) +
                ",\"name\":" + jsonText(row->PlayerName ? row->PlayerName->text : row->name()) +
                ",\"best\":" + std::to_string(row->best()) +
                ",\"friend\":" + (row->isFriend() ? "true" : "false") + ",\"me\":" +
                (!row->buttonAddFriends || row->buttonAddFriends->activeSelf() ? "false" : "true") +
                ",\"verified\":" + (row->verified() ? "true" : "false") + "}";
    }
    line += "]}\n";
    // Written with fputs, so a % in a pseudo is not read as a format.
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

// The lines that need no player come first, because the game over part returns early without one.
void GameReport::afterFrame() {
    if (rt_.sceneLoads() != sceneLoadSeen_)
        sceneStarted();
    tableLine();
    reportPurchases();
    reportDraws();
    screenshotLine();
    screenLine();
    Deplacemennt* p = player_;
    if (!p)
        return;
    // A run that goes on again after its game over is a revive.
    if (p->Strt && !strtBefore_ && p->gameOverRan())
        revivedThisScene_ = true;
    // Updated ahead of the return below, or the next frame would look for a restart against an old
    // value.
    strtBefore_ = p->Strt;
    // The step number tells a new game over from one already written. After one at step 900,
    // frames that still give 900 stop here; a second at step 1400, after a revive, is counted as
    // another game.
    if (!p->gameOverRan() || p->gameOverStep() == lastGameOverStep_)
        return;
    lastGameOverStep_ = p->gameOverStep();
    ++games_;
    Preferences& prefs = rt_.prefs();
    ConnexionServer* server = server_;
    std::string rank = server ? server->rankText() : std::string();
    // The two spliced fragments bring their own commas, hence the %s%s%s without separators.
    // Without a leaderboard the line gives player_id -1, an empty rank, online false and no
    // friends.
    std::fprintf(
        out_,
        "{\"game\":%d,\"score\":%d,\"gems\":%d,\"x\":%s,\"frames\":%lld,\"revived\":%s,\"high_score\":%d,"
        "\"games_played\":%d,\"average\":%s,\"player_id\":%d,\"rank\":%s,\"online\":%s%s%s,\"friends\":%d}\n",
        games_, p->scoreTotal, p->coinsParty, number(p->transform().position().x).c_str(),
        static_cast<long long>(rt_.time().frameCount() - sceneStartFrame_),
        revivedThisScene_ ? "true" : "false", prefs.getInt(keys::HighScore), savedGameCount(prefs),
        number(prefs.getFloat(keys::Moyenne)).c_str(), server ? server->playerId() : -1,
        jsonText(rank).c_str(), server && server->online() ? "true" : "false", progressFields().c_str(),
        collectionFields().c_str(), server ? static_cast<int>(server->friendsList.size()) : 0);
    // Flushed before the callback, so the game's line is already out whatever onGame does.
    std::fflush(out_);
    if (onGame)
        onGame(games_);
}

// Has to be called while the scene still exists. It looks the player up afresh instead of using
// player_, which is only renewed by sceneStarted.
void GameReport::sceneEnded() {
    if (!rt_.hasScene())
        return;
    Deplacemennt* p = content::player(rt_.scene());
    double wall = wallSeconds();
    double gameTime = rt_.time().timePrecise();
    // Game seconds per real second over the whole run, not this scene: 120 game seconds in 8 real
    // ones give 15. It is 0 when no real time has passed.
    double simPerWall = wall > 0 ? gameTime / wall : 0;
    Vec3 pos = p ? p->transform().position() : Vec3{};
    float speed = p && p->rb ? p->rb->velocity().x : 0.f;
    // frames, game_time and fixed_steps are differences from the scene's baselines, while the
    // total fields run on across scenes. Position and speed go through number, so a NaN becomes
    // null and the line stays valid JSON.
    std::fprintf(
        out_,
        "{\"scene\":%lld,\"frames\":%lld,\"game_time\":%.9g,\"fixed_steps\":%lld,\"x\":%s,\"speed\":%s,"
        "\"score\":%d,\"time_scale\":%.9g,\"strt\":%s,\"paused\":%s,\"tutorial\":%s,\"total_frames\":%lld,"
        "\"total_game_"
        "time\":%.9g,"
        "\"sim_per_wall\":%.6g,\"wall_seconds\":%.6g%s}\n",
        static_cast<long long>(rt_.sceneLoads()),
        static_cast<long long>(rt_.time().frameCount() - sceneStartFrame_), gameTime - sceneStartGameTime_,
        static_cast<long long>(rt_.time().fixedStepCount() - sceneStartSteps_), number(pos.x).c_str(),
        number(speed).c_str(), p ? p->scoreTotal : 0, static_cast<double>(rt_.time().timeScale()),
        p && p->Strt ? "true" : "false", p && p->isPaused ? "true" : "false", tutorialOn_ ? "true" : "false",
        static_cast<long long>(rt_.time().frameCount()), gameTime, simPerWall, wall,
        collectionFields().c_str());
    std::fflush(out_);
}

} // namespace tessaro::app
