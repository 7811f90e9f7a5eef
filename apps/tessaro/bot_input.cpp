#include "apps/tessaro/bot_input.hpp"

#include <algorithm>
#include <cmath>

#include "collection/gestion_upgrades.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "collection/skin.hpp"
#include "collection/tirage.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "leaderboard/connexion_server.hpp"
#include "missions/gestion_mission.hpp"
#include "platform/physics.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over_choice.hpp"
#include "shell/menu_screens.hpp"
#include "track/changement_decore.hpp"

namespace tessaro::app {

GameObject* BotInput::findObject(Scene& s, std::string_view name) {
    // Objects are looked up by name once per scene: a name search every frame is not free.
    if (buttonScene_ != rt_.sceneLoads()) {
        buttonScene_ = rt_.sceneLoads();
        buttonIds_.clear();
    }
    ObjectId id = 0;
    auto it =
        std::find_if(buttonIds_.begin(), buttonIds_.end(), [&](const auto& b) { return b.first == name; });
    if (it != buttonIds_.end()) {
        id = it->second;
    } else {
        GameObject* o = s.findAny(name);
        id = o ? o->id() : 0;
        buttonIds_.emplace_back(std::string(name), id);
    }
    return s.get(id);
}

Widget* BotInput::findWidget(Scene& s, std::string_view name) {
    GameObject* o = findObject(s, name);
    return o ? o->getComponent<Widget>() : nullptr;
}

Button* BotInput::findButton(Scene& s, std::string_view name) {
    return dynamic_cast<Button*>(findWidget(s, name));
}

bool BotInput::settled(const Widget& widget, float w, float h) {
    if (!widgetVisible(widget) || widgetAlpha(widget) < 0.99f)
        return false;
    Vec2 c = widgetRect(widget, w, h).center();
    return c.x >= 0 && c.y >= 0 && c.x <= w && c.y <= h;
}

void BotInput::tap(int64_t frame, Vec2 at) {
    if (fingerHeld_) { // the held finger goes first: presses read the first touch on the screen
        holdFinger(frame, false, 0, 0);
        ++frame;
    }
    push({frame, InputEvent::Kind::TouchBegan, {}, 0, at});
    push({frame + 1, InputEvent::Kind::TouchEnded, {}, 0, at});
    busyUntil_ = frame + 2;
    lastTapFrame_ = frame;
}

void BotInput::hold(int64_t frame, const char* key, bool on) {
    bool& held = std::string_view(key) == names::input::SteerLeft ? holdingLeft_ : holdingRight_;
    if (held == on)
        return;
    held = on;
    push({frame, on ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, 0, {}});
}

void BotInput::produce(int64_t frame, const Input& input) {
    if (!rt_.hasScene())
        return;
    Scene& scene = rt_.scene();
    if (rt_.sceneLoads() != lastSceneLoad_) {
        lastSceneLoad_ = rt_.sceneLoads();
        sceneFrame_ = 0;
        revivePressed_ = false;
        reviveSeenAt_ = -1;
        gameOverSeenAt_ = -1;
        hold(frame, names::input::SteerLeft, false);
        hold(frame, names::input::SteerRight, false);
        chore_ = Chore::Claim;
        openScreen_ = nullptr;
        applyDecor_ = -1;
        if (rt_.handover() == names::handover::PlayAgain) {
            // The scene presses PLAY itself: this scene's start is done.
            startPressedScene_ = rt_.sceneLoads();
            startDeferred_ = false;
        }
    }
    ++sceneFrame_;
    float sw = static_cast<float>(input.screenWidth()), sh = static_cast<float>(input.screenHeight());
    if (config_.captureAt && frame == *config_.captureAt) { // at that very frame, whatever else goes on
        tapWidget(frame, findWidget(scene, names::object::Capture), sw, sh);
        return;
    }
    if (frame < busyUntil_)
        return;
    float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());

    bool calm = frame - lastTapFrame_ >= kCalmFrames;
    if (calm && closeDailyPanel(frame, w, h))
        return;
    // The direction screen first: it covers the pseudo prompt, whose controls take no press under it.
    if (calm && answerTutorial(frame, w, h))
        return;
    if (calm && answerPseudoPrompt(frame, w, h))
        return;
    // Menu chores (a claim, the purchases) come before the leaderboard work and the start.
    const bool choresLeft = config_.menuChores && !menuChoresDone();
    if (!choresLeft && tableStep(frame, w, h))
        return;
    bool wantStart =
        ((config_.pressStartOnce && !startPressed_) || config_.pressStartEachScene || startDeferred_) &&
        !settingsPending() && !holdsStartForTable() && !allGamesPlayed_;
    Deplacemennt* player = content::player(scene);
    // Presses further apart than the double tap's window: menus answered quickly must not ask for slow
    // motion. Meanwhile the bot only steers.
    if (!calm) {
        if (wantStart && sceneFrame_ == 1)
            startDeferred_ = true;
        if (config_.steer && player && player->Strt)
            steer(frame);
        return;
    }
    if (answerReview(frame, w, h) || applySettings(frame, w, h))
        return;
    // A bot with menu chores does them from the scene's second frame (once its start steps have shown
    // what they show), then starts the game.
    if (config_.menuChores && sceneFrame_ >= 2 && !settingsPending() && doChores(frame, w, h))
        return;
    if (config_.draws > 0 && !settingsPending() && (!config_.menuChores || menuChoresDone()) &&
        drawSkins(frame, w, h))
        return;
    bool firstChance =
        config_.menuChores ? (sceneFrame_ >= 2 && startPressedScene_ != rt_.sceneLoads()) : sceneFrame_ == 1;
    // A start already under way (the scene pressed PLAY itself after PLAY AGAIN) is not pressed again.
    if (wantStart && player && player->ButtonPause && player->ButtonPause->activeSelf()) {
        startDeferred_ = false;
        wantStart = false;
    }
    if (wantStart && (firstChance || startDeferred_)) {
        // Pressed once the menu stands still (after a screen, it slides back in first).
        if (Button* play = findButton(scene, names::object::Play); play && settled(*play, w, h)) {
            tap(frame, widgetRect(*play, w, h).center());
            startPressed_ = true;
            startPressedScene_ = rt_.sceneLoads();
            startDeferred_ = false;
            return;
        }
    }
    // The game-over screen's choice, once the revive offer is over: a second to decide, as a player
    // would, then MENU when the menu holds something to do before the next game (or the games are all
    // played), else PLAY AGAIN.
    bool runOn = player && player->Strt;
    if (runOn)
        gameOverSeenAt_ = -1;
    if (config_.steer)
        holdFinger(frame, runOn && player->holdtoplay, w, h);
    if (config_.pressStartEachScene && !runOn) {
        GameObject* over = findObject(scene, names::object::HUD_GameOver);
        GameOverChoice* choice = over ? over->getComponent<GameOverChoice>() : nullptr;
        Button* again = findButton(scene, names::object::Restart1);
        Button* menu = findButton(scene, names::object::GameOverMenu);
        bool waiting = choice && over->activeInHierarchy() && choice->choosing() && again && menu &&
                       settled(*again, w, h);
        if (!waiting)
            gameOverSeenAt_ = -1;
        else if (gameOverSeenAt_ < 0)
            gameOverSeenAt_ = frame;
        else if (frame - gameOverSeenAt_ >= kCalmFrames) {
            press(frame, menuWorkAhead() ? menu : again, w, h);
            gameOverSeenAt_ = -1;
            return;
        }
    }
    if (config_.pressRevive && !revivePressed_ && !runOn) {
        Button* reward = findButton(scene, names::object::Reward);
        if (reward && widgetVisible(*reward)) {
            if (reviveSeenAt_ < 0)
                reviveSeenAt_ = frame;
            if (frame - reviveSeenAt_ >= 60) { // a second to "decide", as a player would
                tap(frame, widgetRect(*reward, w, h).center());
                revivePressed_ = true;
                return;
            }
        }
    }
    if (config_.steer && player) {
        if (player->Strt)
            steer(frame);
        else {
            hold(frame, names::input::SteerLeft, false);
            hold(frame, names::input::SteerRight, false);
        }
    }
}

// The prompt shows at the scene's start, over the start control. With a pseudo the bot types it (the
// field's filter runs) and confirms with a touch; without one it puts the prompt off. Either way the
// start control is pressed once the menu is back, when the bot presses start at all.
bool BotInput::answerPseudoPrompt(int64_t frame, float w, float h) {
    Scene& scene = rt_.scene();
    // A passive bot (a replay of --input) must add nothing to the recorded events.
    bool tableWork = !config_.friends.empty() || !config_.sorts.empty() || config_.search;
    if (config_.pseudo.empty() && !config_.pressStartOnce && !config_.pressStartEachScene && !config_.steer &&
        config_.settings.empty() && !tableWork)
        return false;
    // The prompt is looked up once per scene (a name search every frame is not free).
    if (promptScene_ != rt_.sceneLoads()) {
        promptScene_ = rt_.sceneLoads();
        GameObject* found = scene.findAny(names::object::Pseudo);
        promptId_ = found ? found->id() : 0;
    }
    GameObject* prompt = scene.get(promptId_);
    if (!prompt || !prompt->activeInHierarchy())
        return false;
    Button* answer = nullptr;
    if (!config_.pseudo.empty()) {
        GameObject* field = scene.find(names::object::newPseudo);
        InputField* input = field ? field->getComponent<InputField>() : nullptr;
        if (!input)
            return false;
        // The prompt's line may only say that the server cannot be reached, which refuses nothing.
        GameObject* client = findObject(scene, names::object::Leaderboard);
        auto* server = client ? client->getComponent<ConnexionServer>() : nullptr;
        if (server && leaderboard::refuses(server->pseudoProblemShown())) {
            // The server's table already has this pseudo (or the server refused it).
            answer = findButton(scene, names::object::PseudoLater);
        } else if (typedPseudoScene_ != rt_.sceneLoads()) {
            // Type it as a player would: a touch on the field, then the text (both are input events, so a
            // recording replays them); the confirm touch follows in a later frame.
            typedPseudoScene_ = rt_.sceneLoads();
            if (!widgetVisible(*input))
                return false;
            tap(frame, widgetRect(*input, w, h).center());
            push({frame + 2, InputEvent::Kind::Text, config_.pseudo, 0, {}});
            busyUntil_ = frame + 3;
            return true;
        } else {
            answer = findButton(scene, names::object::PseudoConfirm);
        }
    } else {
        answer = findButton(scene, names::object::PseudoLater);
    }
    if (!answer || !widgetVisible(*answer))
        return false;
    tap(frame, widgetRect(*answer, w, h).center());
    startDeferred_ = config_.pressStartEachScene ||
                     (config_.pressStartOnce && (!startPressed_ || startPressedScene_ == rt_.sceneLoads()));
    return true;
}

bool BotInput::active() const {
    return !config_.pseudo.empty() || config_.pressStartOnce || config_.pressStartEachScene ||
           config_.steer || config_.menuChores;
}

// The daily panel shows at the scene's start over the menu's controls: collect the reward (closing pays
// it), then start as the prompt's answer does.
bool BotInput::closeDailyPanel(int64_t frame, float w, float h) {
    if (!active())
        return false;
    Button* close = findButton(rt_.scene(), names::object::DailyClose);
    if (!close || !widgetVisible(*close))
        return false;
    if (!press(frame, close, w, h))
        return true; // still fading in: wait for it
    startDeferred_ = config_.pressStartEachScene ||
                     (config_.pressStartOnce && (!startPressed_ || startPressedScene_ == rt_.sceneLoads()));
    return true;
}

bool BotInput::press(int64_t frame, Button* b, float w, float h) {
    if (!b || !b->interactable || !settled(*b, w, h))
        return false;
    tap(frame, widgetRect(*b, w, h).center());
    return true;
}

Button* BotInput::backOf(const char* screen) {
    for (const auto& o : rt_.scene().objects())
        if (auto* menu = o->getComponent<MenuScreens>())
            for (size_t i = 0; i < kMenuRouteCount; ++i)
                if (std::string_view(kMenuRoutes[i].screen) == screen)
                    return menu->screens[i].back;
    return nullptr;
}

bool BotInput::openScreen(int64_t frame, const char* entry, float w, float h) {
    if (!press(frame, findButton(rt_.scene(), entry), w, h))
        return true; // the menu is still coming back: wait
    for (const MenuRoute& r : kMenuRoutes)
        if (std::string_view(r.entry) == entry)
            openScreen_ = r.screen;
    choreStart_ = frame;
    return true;
}

bool BotInput::leaveScreen(int64_t frame, float w, float h) {
    Button* back = backOf(openScreen_);
    openScreen_ = nullptr;
    if (back)
        press(frame, back, w, h);
    startDeferred_ = config_.pressStartEachScene;
    return true;
}

bool BotInput::menuChoresDone() const {
    if (sceneFrame_ < 2)
        return false;
    if (!config_.menuChores)
        return true;
    return chore_ == Chore::Done && !openScreen_;
}

bool BotInput::doChores(int64_t frame, float w, float h) {
    // A screen that does not answer for five seconds is left as it is.
    if (openScreen_ && frame - choreStart_ > 500) {
        chore_ = Chore::Done;
        return leaveScreen(frame, w, h);
    }
    if (chore_ == Chore::Claim) {
        if (claimChore(frame, w, h))
            return true;
        chore_ = Chore::Buy;
    }
    if (chore_ == Chore::Buy) {
        bool acted = config_.buy == Buy::Decor      ? decorChore(frame, w, h)
                     : config_.buy == Buy::Upgrades ? upgradesChore(frame, w, h)
                                                    : false;
        if (acted)
            return true;
        chore_ = Chore::Done;
    }
    return false;
}

// A mission whose saved progress has passed its target is claimed on the mission screen.
bool BotInput::claimChore(int64_t frame, float w, float h) {
    GameObject* o = rt_.scene().findAny(names::object::Missions);
    GestionMission* missions = o ? o->getComponent<GestionMission>() : nullptr;
    bool claimable = missions && missions->claimable();
    if (!openScreen_)
        return claimable && openScreen(frame, names::object::MissionsButton, w, h);
    Button* get = findButton(rt_.scene(), names::object::Getbutton);
    if (claimable && get && widgetVisible(*get)) {
        press(frame, get, w, h);
        return true;
    }
    return leaveScreen(frame, w, h);
}

// The next theme not owned yet, bought once the wallet holds more than its price, then applied.
bool BotInput::decorChore(int64_t frame, float w, float h) {
    Preferences& prefs = rt_.prefs();
    static constexpr const char* kBuy[] = {names::object::Buy10k, names::object::Buy100k,
                                           names::object::Buy40k};
    static constexpr const char* kApply[] = {names::object::set10k, names::object::set100k,
                                             names::object::set40k};
    if (applyDecor_ >= 0) {
        int i = applyDecor_;
        applyDecor_ = -1;
        if (prefs.getInt(kPaidDecors[i].ownedKey) == 1 && prefs.getInt(keys::decor) != kPaidDecors[i].id) {
            press(frame, findButton(rt_.scene(), kApply[i]), w, h);
            return true;
        }
    }
    int next = decorToBuy();
    bool affordable = next >= 0;
    if (!openScreen_)
        return affordable && openScreen(frame, names::object::DecorButton, w, h);
    if (!affordable)
        return leaveScreen(frame, w, h);
    if (press(frame, findButton(rt_.scene(), kBuy[next]), w, h))
        applyDecor_ = next;
    return true;
}

int BotInput::decorToBuy() {
    Preferences& prefs = rt_.prefs();
    int next = -1;
    for (int i = 0; i < static_cast<int>(std::size(kPaidDecors)) && next < 0; ++i)
        if (prefs.getInt(kPaidDecors[i].ownedKey) != 1)
            next = i;
    return next >= 0 && prefs.getInt(keys::Coin) > kPaidDecors[next].price ? next : -1;
}

int BotInput::upgradeToBuy() {
    Preferences& prefs = rt_.prefs();
    int cheapest = -1;
    int64_t best = 0;
    for (int i = 0; i < static_cast<int>(std::size(kUpgrades)); ++i) {
        int64_t price = upgradePrice(upgradeLevel(prefs, kUpgrades[i]), kUpgrades[i]);
        if (price <= prefs.getInt(keys::Coin) && (cheapest < 0 || price < best)) {
            cheapest = i;
            best = price;
        }
    }
    return cheapest;
}

// What the menu before the next game would hold for the bot: a claim (the mission's progress, banked or
// about to be, past its target), a purchase, a draw, the leaderboard work, or no next game at all.
bool BotInput::menuWorkAhead() {
    if (allGamesPlayed_ || settingsPending() || holdsStartForTable())
        return true;
    if (config_.draws > 0 && canStartDraw())
        return true;
    if (!config_.menuChores)
        return false;
    GameObject* o = rt_.scene().findAny(names::object::Missions);
    GestionMission* missions = o ? o->getComponent<GestionMission>() : nullptr;
    if (missions && (missions->claimable() || missions->actuallProgression > missions->actualObjectif))
        return true;
    return (config_.buy == Buy::Decor && decorToBuy() >= 0) ||
           (config_.buy == Buy::Upgrades && upgradeToBuy() >= 0);
}

// Upgrade steps while the wallet pays one, the cheapest first.
bool BotInput::upgradesChore(int64_t frame, float w, float h) {
    static constexpr const char* kButtons[] = {names::object::Button_GemmesCollected,
                                               names::object::Button_slowMotionDuration,
                                               names::object::Button_StrenghtSlowMotion};
    int cheapest = upgradeToBuy();
    if (!openScreen_)
        return cheapest >= 0 && openScreen(frame, names::object::UpgradesButton, w, h);
    if (cheapest < 0)
        return leaveScreen(frame, w, h);
    press(frame, findButton(rt_.scene(), kButtons[cheapest]), w, h);
    return true;
}

void BotInput::steer(int64_t frame) {
    Deplacemennt* player = content::player(rt_.scene());
    if (!player || !player->rb)
        return;
    PhysicsWorld& world = rt_.scene().physics();
    const Collider* self = player->gameObject().getComponent<Collider>();
    Vec3 p = player->transform().position();
    float speed = player->rb->velocity().x;
    float look = std::max(14.f, speed * 0.9f);
    // One ray a lane at the cube's upper half: every obstacle (size 2 at y 1.6, or rising through it) meets
    // it.
    auto freeDistance = [&](float z) {
        auto hit = world.raycast({p.x + 0.8f, 1.2f, z}, {1, 0, 0}, look, self, false);
        return hit && hit->collider->gameObject().tag() == names::tag::Obstacle ? hit->distance : look;
    };
    float ahead = std::min({freeDistance(p.z - 0.9f), freeDistance(p.z), freeDistance(p.z + 0.9f)});
    int dir = 0; // +1: towards +z (SteerLeft), -1: towards -z (SteerRight)
    if (ahead < look) {
        float plus = std::min(freeDistance(p.z + 2.2f), freeDistance(p.z + 3.4f));
        float minus = std::min(freeDistance(p.z - 2.2f), freeDistance(p.z - 3.4f));
        if (p.z > 5.f)
            plus = 0; // keep off the edges
        if (p.z < -5.f)
            minus = 0;
        // Keep the side already chosen unless the other is clearly better: no dithering.
        if (committed_ > 0 && plus + 3.f >= minus)
            dir = 1;
        else if (committed_ < 0 && minus + 3.f >= plus)
            dir = -1;
        else
            dir = plus > minus ? 1 : (minus > plus ? -1 : (p.z > 0 ? -1 : 1));
        committed_ = dir;
    } else {
        committed_ = 0;
        if (std::fabs(p.z) > 4.5f)
            dir = p.z > 0 ? -1 : 1;
    }
    // Let the sideways speed die down when nothing is in the way.
    float vz = player->rb->velocity().z;
    if (dir == 0 && std::fabs(vz) > 6.f)
        dir = vz > 0 ? -1 : 1;
    hold(frame, names::input::SteerLeft, dir > 0);
    hold(frame, names::input::SteerRight, dir < 0);
}

// ---------------------------------------------------------------- roulette draws

bool BotInput::canStartDraw() {
    if (drawsDone_ >= config_.draws || drawsGivenUpScene_ == rt_.sceneLoads())
        return false;
    auto* shop = content::skinShop(rt_.scene());
    return shop && shop->tirage_ && shop->tirage_->canDraw();
}

bool BotInput::collectionBusy() {
    return drawStep_ != DrawStep::Idle || canStartDraw();
}

// From the menu, before a game: the roulette entry, the launch control, then "wear" on the reward screen,
// and back to the menu, as long as the wallet pays and draws remain. A screen that does not come in time
// ends the drawing for this scene, so the bot always goes back to play.
bool BotInput::drawSkins(int64_t frame, float w, float h) {
    using namespace names::object;
    Deplacemennt* player = content::player(rt_.scene());
    if (!player || player->Strt || (startPressedScene_ == rt_.sceneLoads() && drawStep_ == DrawStep::Idle))
        return false;
    if (drawStep_ != DrawStep::Idle && frame > drawDeadline_) {
        drawStep_ = DrawStep::Idle;
        drawsGivenUpScene_ = rt_.sceneLoads();
        startDeferred_ = config_.pressStartEachScene;
        return false;
    }
    Scene& scene = rt_.scene();
    switch (drawStep_) {
    case DrawStep::Idle:
        if (!canStartDraw())
            return false;
        // The scene's first panels (the pseudo prompt) show in its first frames: let them come first.
        if (sceneFrame_ < 10)
            return true;
        if (press(frame, findButton(scene, RouletteButton), w, h)) {
            drawStep_ = DrawStep::Launch;
            drawDeadline_ = frame + 600;
        }
        return true;
    case DrawStep::Launch:
        if (press(frame, findButton(scene, Launch), w, h)) {
            drawStep_ = DrawStep::Reward;
            drawDeadline_ = frame + 4000;
        }
        return true;
    case DrawStep::Reward:
        if (press(frame, findButton(scene, Wear), w, h)) {
            drawStep_ = DrawStep::Menu;
            drawDeadline_ = frame + 600;
            ++drawsDone_;
        }
        return true;
    case DrawStep::Menu:
        if (Button* play = findButton(scene, Play); play && settled(*play, w, h)) {
            drawStep_ = DrawStep::Idle;
            startDeferred_ = config_.pressStartEachScene && !canStartDraw();
        }
        return true;
    }
    return false;
}

} // namespace tessaro::app
