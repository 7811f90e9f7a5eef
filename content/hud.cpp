#include "content/hud.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "content/builders.hpp"
#include "content/economy.hpp"
#include "content/exit_fade.hpp"
#include "content/leaderboard_table.hpp"
#include "content/look.hpp"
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
    Button& b = button(s, {.parent = &screenObject,
                           .name = screenObject.name() + " back",
                           .caption = "BACK",
                           .size = {220, 90},
                           .pinned = Pin{{0, 1}, {44, 41}},
                           .color = kSoft});
    return b;
}
} // namespace

namespace {
// The world behind the menus, blurred (the blur's strength is its material's, faded by gestionFlou).
void buildMenuBlur(Scene& s, GameObject& root, Deplacemennt& p) {
    auto& blur = s.create(names::object::MenuBlur, &root).addComponent<Image>();
    blur.rect = layout({.size = {0, 0}});
    blur.rect.stretch = {1, 1};
    blur.color = {1, 1, 1, 0}; // the blur alone, no tint
    blur.raycastTarget = false;
    blur.material = p.gestionFlou ? p.gestionFlou->flou : nullptr;
}

// The main menu slides away when a run starts, and comes back faint and fades in.
Animator& menuAnimator(GameObject& menu) {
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
    return menuAnim;
}

// The menu's title and the records plate: the best and the last score.
void buildMenuTitleAndRecords(Scene& s, GameObject& menu, Deplacemennt& p, HighScore& hs) {
    Text& title = label(s, {.parent = &menu,
                            .name = names::object::Title,
                            .text = "TESSARO",
                            .at = {0.5f, 0.8f},
                            .size = {1200, 200},
                            .portrait = portraitAt({.at = {0.5f, 0.86f}, .size = {1000, 200}}),
                            .fontSize = 150,
                            .color = kInk,
                            .bold = true});
    GameObject& records = panel(s, {.parent = &menu,
                                    .name = "Records",
                                    .at = {0.12f, 0.62f},
                                    .size = {380, 200},
                                    .portrait = portraitAt({.at = {0.5f, 0.69f}, .size = {380, 200}}),
                                    .color = {1, 1, 1, 0.55f}});
    // Caption and figure, one line a record.
    auto record = [&](const char* captionName, const char* caption, const char* figure, float y) {
        label(s, {.parent = &records,
                  .name = captionName,
                  .text = caption,
                  .at = {0.3f, y},
                  .size = {180, 60},
                  .fontSize = 36,
                  .color = kInk});
        return &label(s, {.parent = &records,
                          .name = figure,
                          .text = "0",
                          .at = {0.72f, y},
                          .size = {180, 70},
                          .fontSize = 52,
                          .color = kInk});
    };
    p.highscore = hs.Highscore = record("Best caption", "BEST", "highscore", 0.72f);
    p.Score3 = record("Last caption", "LAST", "Score3", 0.28f);
    p.GameObjectHUDtoHid = {&title.gameObject(), &records};
}

// PLAY and the row of entries under it, each opening its screen.
void buildMenuButtons(Scene& s, GameObject& menu, Deplacemennt& p, Cam& cam) {
    GameObject& buttons = panel(s, {.parent = &menu, .name = names::object::MainButtons, .size = {0, 0}});
    buttons.getComponent<Widget>()->rect.stretch = {1, 1};
    p.Boutaons_Principaux = &buttons;
    Button& play = button(s, {.parent = &buttons,
                              .name = names::object::Play,
                              .caption = "PLAY",
                              .at = {0.5f, 0.24f},
                              .size = {460, 140},
                              .portrait = portraitAt({.at = {0.5f, 0.36f}, .size = {460, 140}}),
                              .color = kAccent});
    controls(menu, {.defaultButton = &play});
    play.onClick.add([&cam] { cam.Started(); });
    // A scene loaded to play again presses it at once.
    buttons.addComponent<PlayAgainStart>().play = &play;
    std::vector<Text*> entryCaptions;
    auto& row = buttons.addComponent<MenuRow>();
    for (const MenuEntry& e : kMenuEntries) {
        Button& entry =
            button(s, {.parent = &buttons,
                       .name = e.button,
                       .caption = e.caption,
                       .at = {0.5f, MenuRow::kY},
                       .size = {215, 80},
                       .portrait = portraitAt({.at = {0.5f, MenuRow::kPortraitTopY}, .size = {300, 100}}),
                       .color = kSoft});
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
}

// Main menu screen, slid away by its state machine when a run starts.
void buildMainMenu(Scene& s, GameObject& root, Deplacemennt& p, HighScore& hs, Cam& cam) {
    GameObject& menu = screenPanel(s, &root, names::object::HUD_Principale, {0, 0, 0, 0}, kColumn);
    p.HUD_Principale = &menuAnimator(menu);
    buildMenuTitleAndRecords(s, menu, p, hs);
    buildMenuButtons(s, menu, p, cam);
}

// The gem popup: "+ n" rising from the wallet, removed after half a second.
void buildGemPopup(Scene& s, Deplacemennt& p) {
    GameObject& popup = s.create("animCoins", &p.coins->gameObject());
    auto& popupText = popup.addComponent<Text>();
    popupText.rect = layout({.size = {200, 60}});
    popupText.fontSize = 44;
    // The gems' green in a dark ring: it reads on the wallet's plate and on every theme's sky.
    popupText.color = kGemGreen;
    popupText.outline = Color::rgb8(12, 40, 28);
    popupText.outlineWidth = 4;
    popupText.bold = true;
    popup.addComponent<AddCoin>();
    auto& rise = popup.addComponent<Animator>();
    rise.addState("Rise", slideClip(&popup, {0, -10}, {0, -90}, 1, 0.2f, 0.5f));
    popup.setActive(false);
    p.animCoins = &popup;
}

// In-game screen: live score, wallet, pause.
// Its pieces keep to the window's corners and edges, whatever its shape.
void buildRunScreen(Scene& s, GameObject& root, Deplacemennt& p, HighScore& hs) {
    GameObject& basique = screenPanel(s, &root, names::object::HUD_Basique);
    basique.getComponent<Widget>()->rect.frame = basique.getComponent<Widget>()->rect.portrait.frame = {};
    p.HUD_Basique = hs.HUD_Basique = &basique;
    p.Score = &label(s, {.parent = &basique,
                         .name = "Score",
                         .text = "0",
                         .size = {600, 150},
                         .pinned = Pin{{0.5f, 1}, {0, 33}},
                         .fontSize = 110,
                         .color = kInk,
                         .bold = true});
    p.Score->setEnabled(false);
    Wallet purse = wallet(s, {.parent = &basique,
                              .name = "Wallet",
                              .gemName = "Gem icon",
                              .amountName = "coins",
                              .plate = kLightPlate,
                              .gemTakesPresses = true});
    p.coins = &purse.amount;
    auto& pulse = basique.addComponent<HudPulse>();
    pulse.player = &p;
    pulse.score = p.Score;
    pulse.gems = p.coins;
    pulse.gemIcon = &purse.gem;
    Button& pauseButton = button(s, {.parent = &basique,
                                     .name = names::object::ButtonPause,
                                     .caption = "II",
                                     .size = {100, 100},
                                     .pinned = Pin{{0, 1}, {46, 36}},
                                     .color = kSoft});
    p.ButtonPause = &pauseButton.gameObject();
    p.ButtonPause->setActive(false);
    controls(basique, {.backButton = &pauseButton, .pauseButton = &pauseButton, .play = true});
    p.Fps = &label(s, {.parent = &basique,
                       .name = "Fps",
                       .text = "",
                       .size = {240, 40},
                       .pinned = Pin{{0, 0}, {14, 12}},
                       .fontSize = 26,
                       .color = kInk});
    p.Fps->align = TextAlign::Left;
    buildGemPopup(s, p);
}

// The game over's texts: its title, the score and the best, and the line saying what comes next.
// In a portrait window a column: the scores side by side.
void buildGameOverScores(Scene& s, GameObject& over, Deplacemennt& p, HighScore& hs) {
    label(s, {.parent = &over,
              .name = "Game over title",
              .text = "GAME OVER",
              .at = {0.5f, 0.8f},
              .size = {1000, 160},
              .portrait = portraitAt({.at = {0.5f, 0.74f}, .size = {1000, 160}}),
              .fontSize = 120,
              .color = kSoft,
              .bold = true});
    p.Score2 = &label(s, {.parent = &over,
                          .name = "Score2",
                          .text = "SCORE",
                          .at = {0.38f, 0.6f},
                          .size = {300, 60},
                          .portrait = portraitAt({.at = {0.3f, 0.62f}, .size = {300, 60}}),
                          .fontSize = 40,
                          .color = kSoft});
    p.ScoreFini = &label(s, {.parent = &over,
                             .name = "ScoreFini",
                             .text = "0",
                             .at = {0.38f, 0.5f},
                             .size = {300, 110},
                             .portrait = portraitAt({.at = {0.3f, 0.565f}, .size = {300, 110}}),
                             .fontSize = 96,
                             .color = kSoft});
    p.highscore2 = &label(s, {.parent = &over,
                              .name = "highscore2",
                              .text = "BEST",
                              .at = {0.62f, 0.6f},
                              .size = {300, 60},
                              .portrait = portraitAt({.at = {0.7f, 0.62f}, .size = {300, 60}}),
                              .fontSize = 40,
                              .color = kSoft});
    hs.highScoreReward = &label(s, {.parent = &over,
                                    .name = "highScoreReward",
                                    .text = "",
                                    .at = {0.62f, 0.5f},
                                    .size = {300, 110},
                                    .portrait = portraitAt({.at = {0.7f, 0.565f}, .size = {300, 110}}),
                                    .fontSize = 96,
                                    .color = kAccent});
    // What comes next, and when: the game-over choice writes it.
    p.Restart = &label(s, {.parent = &over,
                           .name = names::object::Restart,
                           .text = "",
                           .at = {0.5f, 0.36f},
                           .size = {1000, 60},
                           .portrait = portraitAt({.at = {0.5f, 0.47f}, .size = {1000, 60}}),
                           .fontSize = 36,
                           .color = kSoft});
}

// PLAY AGAIN, MENU and SKIP belong to the choice; the revive button watches the video (the countdown
// stops: the offer stands until the video ends). The high-score component knows the restart and the
// video once the scene is built.
void wireGameOverChoice(GameObject& over, Deplacemennt& p, HighScore& hs, GameObject& reward, Button& toMenu,
                        ScreenControls& overKeys) {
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
    p.Reward->onClick.add([&hs] {
        hs.StopRestarting();
        if (hs.VideoRecompense)
            hs.VideoRecompense->showRewardVideo();
    });
}

// The game over's buttons and the revive offer, which the game-over choice answers. In a portrait window
// PLAY AGAIN under the scores, SHARE and MENU under it, the revive offer last.
void buildGameOverButtons(Scene& s, GameObject& over, Deplacemennt& p, HighScore& hs) {
    p.Restart1 = &button(s, {.parent = &over,
                             .name = names::object::Restart1,
                             .caption = "PLAY AGAIN",
                             .at = {0.5f, 0.22f},
                             .size = {460, 120},
                             .portrait = portraitAt({.at = {0.5f, 0.39f}, .size = {460, 120}}),
                             .color = kAccent});
    Button& toMenu = button(s, {.parent = &over,
                                .name = names::object::GameOverMenu,
                                .caption = "MENU",
                                .at = {0.73f, 0.22f},
                                .size = {260, 100},
                                .portrait = portraitAt({.at = {0.73f, 0.3f}, .size = {260, 100}}),
                                .color = kSoft});
    ScreenControls& overKeys = controls(over, {.defaultButton = p.Restart1, .backButton = &toMenu});
    hs.share = &button(s, {.parent = &over,
                           .name = names::object::share,
                           .caption = "SHARE",
                           .at = {0.27f, 0.22f},
                           .size = {260, 100},
                           .portrait = portraitAt({.at = {0.27f, 0.3f}, .size = {260, 100}}),
                           .color = kSoft});
    hs.skip = &button(s, {.parent = &over,
                          .name = names::object::skip,
                          .caption = "SKIP",
                          .at = {0.77f, 0.08f},
                          .size = {220, 90},
                          .portrait = portraitAt({.at = {0.5f, 0.14f}, .size = {220, 90}}),
                          .color = kSoft});
    // Shown only on a new high score.
    hs.share->gameObject().setActive(false);
    hs.skip->gameObject().setActive(false);
    GameObject& reward = panel(s, {.parent = &over,
                                   .name = names::object::HUD_reward,
                                   .at = {0.5f, 0.08f},
                                   .size = {700, 110},
                                   .portrait = portraitAt({.at = {0.5f, 0.21f}, .size = {700, 110}})});
    p.HUD_reward = &reward;
    p.Reward = &button(s, {.parent = &reward,
                           .name = names::object::Reward,
                           .caption = "REVIVE (VIDEO)",
                           .size = {560, 100},
                           .color = Color::rgb8(90, 210, 140)});
    reward.setActive(false);
    over.setActive(false);
    wireGameOverChoice(over, p, hs, reward, toMenu, overKeys);
}

// Game over, above the exit fade that covers the reload (it fades out over it).
GameObject& buildGameOver(Scene& s, GameObject& overlay, Deplacemennt& p, HighScore& hs) {
    GameObject& fade = makeExitFade(s, overlay);
    GameObject& over = screenPanel(s, &overlay, names::object::HUD_GameOver, kShade, kColumn);
    p.HUD_GameOver = hs.HUD_GameOver = &over;
    buildGameOverScores(s, over, p, hs);
    buildGameOverButtons(s, over, p, hs);
    buildExitFade(s, fade, over, p);
    return over;
}

// Mission reward banner: on the game-over screen (the main canvas is not drawn then), beside the
// scores; over the title in a portrait window's column, where beside them it covered the best score
// and ran off the window's edge.
void buildMissionBanner(Scene& s, GameObject& over, Deplacemennt& p) {
    GameObject& banner = panel(s, {.parent = &over,
                                   .name = "RécompensedeMission",
                                   .at = {0.85f, 0.56f},
                                   .size = {420, 190},
                                   .portrait = portraitAt({.at = {0.5f, 0.88f}, .size = {420, 190}}),
                                   .color = {1, 1, 1, 0.9f}});
    p.NomDeMIssion = &label(s, {.parent = &banner,
                                .name = "NomDeMIssion",
                                .text = "",
                                .at = {0.5f, 0.72f},
                                .size = {400, 60},
                                .fontSize = 36,
                                .color = kInk,
                                .bold = true});
    gemIcon(s, {.parent = &banner,
                .name = "RécompensedeMission gem",
                .at = {0.32f, 0.32f},
                .size = {48, 48},
                .raycastTarget = true});
    p.missionRecompense = &label(s, {.parent = &banner,
                                     .name = "missionRecompense",
                                     .text = "",
                                     .at = {0.58f, 0.32f},
                                     .size = {200, 70},
                                     .fontSize = 52,
                                     .color = kAccent});
    banner.setActive(false);
    p.RécompensedeMission = &banner;
}
} // namespace

void buildHud(Scene& s, Deplacemennt& p, HighScore& hs, Cam& cam) {
    GameObject& root = s.create(names::object::Canvas_Principale);
    p.Canvas_Principale = &root.addComponent<Canvas>();
    buildMenuBlur(s, root, p);
    buildMainMenu(s, root, p, hs, cam);
    buildRunScreen(s, root, p, hs);

    // Screens that show while the main canvas is not drawn (after a game over, in the pause) live on a
    // canvas of their own, drawn above it.
    GameObject& overlay = s.create(names::object::Canvas_Overlay);
    overlay.addComponent<Canvas>().sortOrder = 1;
    GameObject& over = buildGameOver(s, overlay, p, hs);
    buildPauseScreens(s, root, overlay, p);
    buildMissionBanner(s, over, p);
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
        GameObject& scr = screenPanel(s, root, route.screen, {1, 1, 1, 0.35f});
        label(s, {.parent = &scr,
                  .name = std::string(route.screen) + " title",
                  .text = captionOf(route.entry),
                  .at = {0.5f, 0.88f},
                  .size = {900, 140},
                  .fontSize = 96,
                  .color = kInk,
                  .bold = true});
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
            label(s, {.parent = &scr,
                      .name = std::string(route.screen) + " soon",
                      .text = "Coming soon",
                      .at = {0.5f, 0.5f},
                      .size = {900, 80},
                      .fontSize = 48,
                      .color = kInk});
        menu.screens[i] = {named<Button>(s, route.entry), &scr, &back};
        scr.setActive(false);
    }
    manager.HUD_Skin = s.findAny(names::object::HUD_Skin);
    manager.HUD_roullette = s.findAny(names::object::HUD_roullette);
    attention.HUD_Classement = s.findAny(names::object::Classement);
    attention.HUD_Mission = s.findAny(names::object::HUD_Mission);
}

} // namespace tessaro::content
