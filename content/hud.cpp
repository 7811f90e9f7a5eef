#include "content/hud.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "content/builders.hpp"
#include "content/economy.hpp"
#include "content/exit_fade.hpp"
#include "content/leaderboard_table.hpp"
#include "content/menu_row.hpp"
#include "content/pause_screen.hpp"
#include "content/settings_screen.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over.hpp"
#include "run/game_over_choice.hpp"
#include "run/gestion_flou.hpp"
#include "run/hud_pulse.hpp"
#include "run/play_again_start.hpp"
#include "shell/gestion_hud.hpp"
#include "shell/menu_screens.hpp"
#include "track/obstacles_pickups.hpp"

namespace tessaro::content {

// The cube steers by the game's key names; the keys bound to them are the steering controls'.
static_assert(std::string_view(names::input::SteerLeft) == control::SteerLeft);
static_assert(std::string_view(names::input::SteerRight) == control::SteerRight);

namespace {
const Color kInk = Color::rgb8(35, 40, 55);
const Color kAccent = Color::rgb8(255, 166, 43);
const Color kSoft = Color::rgb8(250, 250, 252);
const Color kShade{0.08f, 0.09f, 0.14f, 0.72f};
constexpr Vec2 kFull{1920, 1080};

GameObject& screen(Scene& s, GameObject* parent, std::string_view name, Color background = {0, 0, 0, 0},
                   Vec2 portraitFrame = kFull) {
    return screenPanel(s, parent, name, background, portraitFrame);
}

// The menu in a portrait window: a column, the entries in rows of three.
constexpr Vec2 kColumn{1080, 1920};

// The main menu's entries, left to right. RANKING comes last: it only shows once ten games are played,
// and leaves no gap while hidden.
struct MenuEntry {
    const char* button;
    const char* caption; // also the title of the screen it opens
};
constexpr MenuEntry kMenuEntries[] = {
    {names::object::SkinsButton, "SKINS"},       {names::object::RouletteButton, "ROULETTE"},
    {names::object::UpgradesButton, "UPGRADES"}, {names::object::DecorButton, "DECOR"},
    {names::object::MissionsButton, "MISSIONS"}, {names::object::SettingsButton, "SETTINGS"},
    {names::object::RankingButton, "RANKING"}};

std::string_view captionOf(std::string_view button) {
    for (const MenuEntry& e : kMenuEntries)
        if (button == e.button)
            return e.caption;
    return {};
}

// The screens that have a content file of their own; the others say "Coming soon".
struct FilledScreen {
    const char* screen;
    void (*fill)(Scene&, GameObject& screen, Button& back);
};
constexpr FilledScreen kFilledScreens[] = {
    {names::object::HUD_Upgrades, buildUpgradesScreen},
    {names::object::HUD_Decor, buildDecorScreen},
    {names::object::HUD_Mission, buildMissionsScreen},
    {names::object::HUD_Settings, buildSettingsScreen},
    {names::object::Classement, buildLeaderboardTable},
    // Filled once the rest of the scene is built (the collection's places and components): no "Coming soon".
    {names::object::HUD_Skin, nullptr},
    {names::object::HUD_roullette, nullptr},
};

// A "Back" button in the top-left corner of a screen, where the run's pause button is.
Button& backButton(Scene& s, GameObject& screenObject) {
    Button& b = button(s, &screenObject, screenObject.name() + " back", "BACK",
                       {{0.08f, 0.92f}, {0, 0}, {220, 90}}, kSoft);
    b.rect = pinned({0, 1}, {44, 41}, {220, 90});
    return b;
}
} // namespace

void buildHud(Scene& s, Deplacemennt& p, HighScore& hs, Cam& cam) {
    using namespace names::object;
    GameObject& canvasObject = s.create(Canvas_Principale);
    p.Canvas_Principale = &canvasObject.addComponent<Canvas>();
    GameObject* root = &canvasObject;

    // The world behind the menus, blurred (the blur's strength is its material's, faded by gestionFlou).
    auto& blur = s.create(names::object::MenuBlur, root).addComponent<Image>();
    blur.rect = layout({{0.5f, 0.5f}, {0, 0}, {0, 0}});
    blur.rect.stretch = {1, 1};
    blur.color = {1, 1, 1, 0}; // the blur alone, no tint
    blur.raycastTarget = false;
    blur.material = p.gestionFlou ? p.gestionFlou->flou : nullptr;

    // Main menu screen, slid away by its state machine when a run starts.
    GameObject& menu = screen(s, root, HUD_Principale, {0, 0, 0, 0}, kColumn);
    auto& menuAnim = menu.addComponent<Animator>();
    int shown = menuAnim.addState("Shown", slideClip(&menu, {0, 0}, {0, 0}, 1, 1, 0));
    int hidden = menuAnim.addState("Hidden", slideClip(&menu, {0, 0}, {0, -1100}, 1, 0, kScreenSlideSeconds));
    // Back from a screen, which goes at once: the menu is whole at its place from the first frame, faint, and
    // fades in (sliding in from below the window, its first frames showed nothing over the world).
    int back = menuAnim.addState("Back", slideClip(&menu, {0, 0}, {0, 0}, 0.35f, 1, kScreenSlideSeconds));
    menuAnim.addParameter(names::param::Active, true);
    menuAnim.addTransition({shown, hidden, {{names::param::Active, false}}});
    menuAnim.addTransition({back, hidden, {{names::param::Active, false}}});
    menuAnim.addTransition({hidden, back, {{names::param::Active, true}}});
    p.HUD_Principale = &menuAnim;

    Text& title = label(s, &menu, Title, "TESSARO", {{0.5f, 0.8f}, {0, 0}, {1200, 200}}, 150, kInk);
    title.rect.portrait = portraitAt({{0.5f, 0.86f}, {0, 0}, {1000, 200}});
    title.bold = true;
    GameObject& records = panel(s, &menu, "Records", {{0.12f, 0.62f}, {0, 0}, {380, 200}}, {1, 1, 1, 0.55f});
    records.getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.69f}, {0, 0}, {380, 200}});
    label(s, &records, "Best caption", "BEST", {{0.3f, 0.72f}, {0, 0}, {180, 60}}, 36, kInk);
    p.highscore = hs.Highscore =
        &label(s, &records, "highscore", "0", {{0.72f, 0.72f}, {0, 0}, {180, 70}}, 52, kInk);
    label(s, &records, "Last caption", "LAST", {{0.3f, 0.28f}, {0, 0}, {180, 60}}, 36, kInk);
    p.Score3 = &label(s, &records, "Score3", "0", {{0.72f, 0.28f}, {0, 0}, {180, 70}}, 52, kInk);
    p.GameObjectHUDtoHid = {&title.gameObject(), &records};

    GameObject& buttons = panel(s, &menu, MainButtons, {{0.5f, 0.5f}, {0, 0}, {0, 0}});
    buttons.getComponent<Widget>()->rect.stretch = {1, 1};
    p.Boutaons_Principaux = &buttons;
    Button& play = button(s, &buttons, Play, "PLAY", {{0.5f, 0.24f}, {0, 0}, {460, 140}}, kAccent);
    play.rect.portrait = portraitAt({{0.5f, 0.36f}, {0, 0}, {460, 140}});
    controls(menu, {.defaultButton = &play});
    play.onClick.add([&cam] { cam.Started(); });
    // A scene loaded to play again presses it at once.
    buttons.addComponent<PlayAgainStart>().play = &play;
    std::vector<Text*> entryCaptions;
    auto& row = buttons.addComponent<MenuRow>();
    for (const MenuEntry& e : kMenuEntries) {
        Button& entry =
            button(s, &buttons, e.button, e.caption, {{0.5f, MenuRow::kY}, {0, 0}, {215, 80}}, kSoft);
        entry.rect.portrait = portraitAt({{0.5f, MenuRow::kPortraitTopY}, {0, 0}, {300, 100}});
        row.entries.push_back(&entry);
        if (std::string_view(e.button) == names::object::RankingButton)
            entry.gameObject().setActive(false); // until ten games are played and a table came
        entryCaptions.push_back(entry.gameObject().children().front()->getComponent<Text>());
    }
    row.place();
    // One size for the row's captions, the longest one's: short names would otherwise look shouted.
    int captionSize = 40;
    for (Text* t : entryCaptions)
        captionSize = std::min(captionSize, t->fontSize);
    for (Text* t : entryCaptions)
        t->fontSize = captionSize;

    // In-game screen: live score, wallet, pause.
    // Its pieces keep to the window's corners and edges, whatever its shape.
    GameObject& basique = screen(s, root, HUD_Basique);
    basique.getComponent<Widget>()->rect.frame = basique.getComponent<Widget>()->rect.portrait.frame = {};
    p.HUD_Basique = hs.HUD_Basique = &basique;
    p.Score = &label(s, &basique, "Score", "0", {}, 110, kInk);
    p.Score->rect = pinned({0.5f, 1}, {0, 33}, {600, 150});
    p.Score->bold = true;
    p.Score->setEnabled(false);
    GameObject& wallet = panel(s, &basique, "Wallet", {}, {1, 1, 1, 0.6f});
    wallet.getComponent<Widget>()->rect = pinned({1, 1}, {62, 41}, {260, 90});
    auto& gem = s.create("Gem icon", &wallet).addComponent<Image>();
    gem.rect = layout({{0.18f, 0.5f}, {0, 0}, {50, 50}});
    gem.picture = "gem";
    gem.color = Color::rgb8(40, 200, 120);
    p.coins = &label(s, &wallet, "coins", "0", {{0.62f, 0.5f}, {0, 0}, {170, 80}}, 52, kInk);
    auto& pulse = basique.addComponent<HudPulse>();
    pulse.player = &p;
    pulse.score = p.Score;
    pulse.gems = p.coins;
    pulse.gemIcon = &gem;
    Button& pauseButton = button(s, &basique, ButtonPause, "II", {{0.05f, 0.92f}, {0, 0}, {100, 100}}, kSoft);
    pauseButton.rect = pinned({0, 1}, {46, 36}, {100, 100});
    p.ButtonPause = &pauseButton.gameObject();
    p.ButtonPause->setActive(false);
    controls(basique, {.backButton = &pauseButton, .pauseButton = &pauseButton, .play = true});
    p.Fps = &label(s, &basique, "Fps", "", {}, 26, kInk);
    p.Fps->rect = pinned({0, 0}, {14, 12}, {240, 40});
    p.Fps->align = TextAlign::Left;

    // The gem popup: "+ n" rising from the wallet, removed after half a second.
    GameObject& popup = s.create("animCoins", &p.coins->gameObject());
    auto& popupText = popup.addComponent<Text>();
    popupText.rect = layout({{0.5f, 0.5f}, {0, 0}, {200, 60}});
    popupText.fontSize = 44;
    // The gems' green in a dark ring: it reads on the wallet's plate and on every theme's sky.
    popupText.color = Color::rgb8(40, 200, 120);
    popupText.outline = Color::rgb8(12, 40, 28);
    popupText.outlineWidth = 4;
    popupText.bold = true;
    popup.addComponent<AddCoin>();
    auto& rise = popup.addComponent<Animator>();
    rise.addState("Rise", slideClip(&popup, {0, -10}, {0, -90}, 1, 0.2f, 0.5f));
    popup.setActive(false);
    p.animCoins = &popup;

    // Screens that show while the main canvas is not drawn (after a game over, in the pause) live on a
    // canvas of their own, drawn above it.
    GameObject& overlayObject = s.create(Canvas_Overlay);
    overlayObject.addComponent<Canvas>().sortOrder = 1;
    GameObject* overlay = &overlayObject;

    // The exit fade that covers the reload: under the game-over screen, which fades out over it.
    GameObject& fade = makeExitFade(s, *overlay);

    // Game over.
    // In a portrait window a column: the scores side by side, PLAY AGAIN under them, SHARE and MENU
    // under it, the revive offer last.
    GameObject& over = screen(s, overlay, HUD_GameOver, kShade, kColumn);
    p.HUD_GameOver = hs.HUD_GameOver = &over;
    auto inColumn = [](Widget& w, float x, float y) {
        w.rect.portrait = portraitAt({{x, y}, {}, w.rect.size});
    };
    Text& overTitle =
        label(s, &over, "Game over title", "GAME OVER", {{0.5f, 0.8f}, {0, 0}, {1000, 160}}, 120, kSoft);
    overTitle.bold = true;
    inColumn(overTitle, 0.5f, 0.74f);
    p.Score2 = &label(s, &over, "Score2", "SCORE", {{0.38f, 0.6f}, {0, 0}, {300, 60}}, 40, kSoft);
    inColumn(*p.Score2, 0.3f, 0.62f);
    p.ScoreFini = &label(s, &over, "ScoreFini", "0", {{0.38f, 0.5f}, {0, 0}, {300, 110}}, 96, kSoft);
    inColumn(*p.ScoreFini, 0.3f, 0.565f);
    p.highscore2 = &label(s, &over, "highscore2", "BEST", {{0.62f, 0.6f}, {0, 0}, {300, 60}}, 40, kSoft);
    inColumn(*p.highscore2, 0.7f, 0.62f);
    hs.highScoreReward =
        &label(s, &over, "highScoreReward", "", {{0.62f, 0.5f}, {0, 0}, {300, 110}}, 96, kAccent);
    inColumn(*hs.highScoreReward, 0.7f, 0.565f);
    // What comes next, and when: the game-over choice writes it.
    p.Restart = &label(s, &over, names::object::Restart, "", {{0.5f, 0.36f}, {0, 0}, {1000, 60}}, 36, kSoft);
    inColumn(*p.Restart, 0.5f, 0.47f);
    p.Restart1 = &button(s, &over, Restart1, "PLAY AGAIN", {{0.5f, 0.22f}, {0, 0}, {460, 120}}, kAccent);
    inColumn(*p.Restart1, 0.5f, 0.39f);
    Button& toMenu =
        button(s, &over, names::object::GameOverMenu, "MENU", {{0.73f, 0.22f}, {0, 0}, {260, 100}}, kSoft);
    inColumn(toMenu, 0.73f, 0.3f);
    ScreenControls& overKeys = controls(over, {.defaultButton = p.Restart1, .backButton = &toMenu});
    hs.share = &button(s, &over, names::object::share, "SHARE", {{0.27f, 0.22f}, {0, 0}, {260, 100}}, kSoft);
    inColumn(*hs.share, 0.27f, 0.3f);
    hs.skip = &button(s, &over, names::object::skip, "SKIP", {{0.77f, 0.08f}, {0, 0}, {220, 90}}, kSoft);
    inColumn(*hs.skip, 0.5f, 0.14f);
    // Shown only on a new high score.
    hs.share->gameObject().setActive(false);
    hs.skip->gameObject().setActive(false);
    GameObject& reward = panel(s, &over, HUD_reward, {{0.5f, 0.08f}, {0, 0}, {700, 110}});
    inColumn(*reward.getComponent<Widget>(), 0.5f, 0.21f);
    p.HUD_reward = &reward;
    p.Reward = &button(s, &reward, Reward, "REVIVE (VIDEO)", {{0.5f, 0.5f}, {0, 0}, {560, 100}},
                       Color::rgb8(90, 210, 140));
    reward.setActive(false);
    over.setActive(false);
    // PLAY AGAIN, MENU and SKIP belong to the choice; the revive button watches the video (the countdown
    // stops: the offer stands until the video ends). The high-score component knows the restart and the
    // video once the scene is built.
    auto& choice = over.addComponent<GameOverChoice>();
    choice.highScore = &hs;
    choice.reviveOffer = &reward;
    choice.revive = p.Reward;
    choice.skip = hs.skip;
    choice.playAgainButton = p.Restart1;
    choice.menuButton = &toMenu;
    choice.line = p.Restart;
    choice.controls = &overKeys;
    hs.choice = &choice;
    buildExitFade(s, fade, over, p);
    p.Reward->onClick.add([&hs] {
        hs.StopRestarting();
        if (hs.VideoRecompense)
            hs.VideoRecompense->showRewardVideo();
    });

    buildPauseScreens(s, *root, *overlay, p);

    // Mission reward banner: on the game-over screen (the main canvas is not drawn then), beside the
    // scores; over the title in a portrait window's column, where beside them it covered the best score
    // and ran off the window's edge.
    GameObject& banner =
        panel(s, &over, "RécompensedeMission", {{0.85f, 0.56f}, {0, 0}, {420, 190}}, {1, 1, 1, 0.9f});
    banner.getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.88f}, {0, 0}, {420, 190}});
    p.NomDeMIssion = &label(s, &banner, "NomDeMIssion", "", {{0.5f, 0.72f}, {0, 0}, {400, 60}}, 36, kInk);
    p.NomDeMIssion->bold = true;
    auto& bannerGem = s.create("RécompensedeMission gem", &banner).addComponent<Image>();
    bannerGem.rect = layout({{0.32f, 0.32f}, {0, 0}, {48, 48}});
    bannerGem.picture = "gem";
    bannerGem.color = Color::rgb8(40, 200, 120);
    p.missionRecompense =
        &label(s, &banner, "missionRecompense", "", {{0.58f, 0.32f}, {0, 0}, {200, 70}}, 52, kAccent);
    banner.setActive(false);
    p.RécompensedeMission = &banner;
}

void buildMenuScreens(Scene& s, Animator* cameraAnimator) {
    GameObject* root = s.findAny(names::object::Canvas_Principale);
    GameObject& managerObject = s.create(names::object::HUDManager);
    auto& manager = managerObject.addComponent<GestionHUD>();
    auto& attention = s.create(names::object::HUDAnimations).addComponent<GestionAnimation>();
    auto& menu = managerObject.addComponent<MenuScreens>();
    menu.mainMenu = manager.HUD_Basique = s.findAny(names::object::HUD_Principale);
    menu.hud = &manager;
    menu.animations = &attention;
    menu.cameraAnimator = cameraAnimator;
    attention.animatorHUDPrincipale = named<Animator>(s, names::object::HUD_Principale);

    for (size_t i = 0; i < kMenuRouteCount; ++i) {
        const MenuRoute& route = kMenuRoutes[i];
        GameObject& scr = screen(s, root, route.screen, {1, 1, 1, 0.35f});
        label(s, &scr, std::string(route.screen) + " title", captionOf(route.entry),
              {{0.5f, 0.88f}, {0, 0}, {900, 140}}, 96, kInk)
            .bold = true;
        Button& back = backButton(s, scr);
        controls(scr,
                 {.defaultButton = &back, .backButton = &back}); // a filled screen may name its own default
        const FilledScreen* filled = nullptr;
        for (const FilledScreen& f : kFilledScreens)
            if (std::string_view(route.screen) == f.screen)
                filled = &f;
        if (filled && filled->fill)
            filled->fill(s, scr, back);
        else if (!filled)
            label(s, &scr, std::string(route.screen) + " soon", "Coming soon",
                  {{0.5f, 0.5f}, {0, 0}, {900, 80}}, 48, kInk);
        menu.screens[i] = {named<Button>(s, route.entry), &scr, &back};
        scr.setActive(false);
    }
    manager.HUD_Skin = s.findAny(names::object::HUD_Skin);
    manager.HUD_roullette = s.findAny(names::object::HUD_roullette);
    attention.HUD_Classement = s.findAny(names::object::Classement);
    attention.HUD_Mission = s.findAny(names::object::HUD_Mission);
}

} // namespace tessaro::content
