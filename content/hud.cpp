#include "content/hud.hpp"

#include "content/builders.hpp"
#include "content/values.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "shell/gestion_hud.hpp"
#include "track/obstacles_pickups.hpp"

namespace tessaro::content {

namespace {
const Color kInk = Color::rgb8(35, 40, 55);
const Color kAccent = Color::rgb8(255, 166, 43);
const Color kSoft = Color::rgb8(250, 250, 252);
const Color kShade{0.08f, 0.09f, 0.14f, 0.72f};
constexpr Vec2 kFull{1920, 1080};

GameObject& screen(Scene& s, GameObject* parent, const char* name, Color background = {0, 0, 0, 0}) {
    return panel(s, parent, name, {{0.5f, 0.5f}, {0, 0}, kFull}, background);
}

// A "Back" button in the top-left corner of a screen.
Button& backButton(Scene& s, GameObject& screenObject) {
    return button(s, &screenObject, screenObject.name() + " back", "BACK",
                  {{0.08f, 0.92f}, {0, 0}, {220, 90}}, kSoft);
}
} // namespace

Hud buildHud(Scene& s) {
    Hud h;
    GameObject& canvasObject = s.create("Canvas_Principale");
    h.Canvas_Principale = &canvasObject.addComponent<Canvas>();
    GameObject* root = &canvasObject;

    // Main menu screen, slid away by its state machine when a run starts.
    GameObject& menu = screen(s, root, "HUD_Principale");
    h.mainMenu = &menu;
    auto& menuAnim = menu.addComponent<Animator>();
    int shown = menuAnim.addState("Shown", slideClip(&menu, {0, 0}, {0, 0}, 1, 1, 0));
    int hidden = menuAnim.addState("Hidden", slideClip(&menu, {0, 0}, {0, -1100}, 1, 0, kScreenSlideSeconds));
    int back = menuAnim.addState("Back", slideClip(&menu, {0, -1100}, {0, 0}, 0, 1, kScreenSlideSeconds));
    menuAnim.addParameter("Active", true);
    menuAnim.addTransition({shown, hidden, {{"Active", false}}});
    menuAnim.addTransition({back, hidden, {{"Active", false}}});
    menuAnim.addTransition({hidden, back, {{"Active", true}}});
    h.HUD_Principale = &menuAnim;

    Text& title = label(s, &menu, "Title", "TESSARO", {{0.5f, 0.8f}, {0, 0}, {1200, 200}}, 150, kInk);
    title.bold = true;
    GameObject& records = panel(s, &menu, "Records", {{0.12f, 0.62f}, {0, 0}, {380, 200}}, {1, 1, 1, 0.55f});
    label(s, &records, "Best caption", "BEST", {{0.3f, 0.72f}, {0, 0}, {180, 60}}, 36, kInk);
    h.highscore = &label(s, &records, "highscore", "0", {{0.72f, 0.72f}, {0, 0}, {180, 70}}, 52, kInk);
    label(s, &records, "Last caption", "LAST", {{0.3f, 0.28f}, {0, 0}, {180, 60}}, 36, kInk);
    h.Score3 = &label(s, &records, "Score3", "0", {{0.72f, 0.28f}, {0, 0}, {180, 70}}, 52, kInk);
    h.GameObjectHUDtoHid = {&title.gameObject(), &records};

    GameObject& buttons = panel(s, &menu, "Boutaons_Principaux", {{0.5f, 0.5f}, {0, 0}, kFull});
    h.Boutaons_Principaux = &buttons;
    h.play = &button(s, &buttons, "Play", "PLAY", {{0.5f, 0.24f}, {0, 0}, {460, 140}}, kAccent);
    // RANKING comes last: it only shows once ten games are played, and leaves no gap while hidden.
    const char* entries[] = {"SKINS", "ROULETTE", "UPGRADES", "DECOR", "MISSIONS", "SETTINGS", "RANKING"};
    Button** slots[] = {&h.skinsButton,    &h.rouletteButton, &h.upgradesButton,   &h.decorButton,
                        &h.missionsButton, &h.settingsButton, &h.leaderboardButton};
    for (int i = 0; i < 7; ++i)
        *slots[i] = &button(s, &buttons, std::string(entries[i]) + " button", entries[i],
                            {{0.14f + 0.12f * static_cast<float>(i), 0.07f}, {0, 0}, {215, 80}}, kSoft);

    // In-game screen: live score, wallet, pause.
    GameObject& basique = screen(s, root, "HUD_Basique");
    h.HUD_Basique = &basique;
    h.Score = &label(s, &basique, "Score", "0", {{0.5f, 0.9f}, {0, 0}, {600, 150}}, 110, kInk);
    h.Score->bold = true;
    h.Score->setEnabled(false);
    GameObject& wallet = panel(s, &basique, "Wallet", {{0.9f, 0.92f}, {0, 0}, {260, 90}}, {1, 1, 1, 0.6f});
    auto& gem = s.create("Gem icon", &wallet).addComponent<Image>();
    gem.rect = layout({{0.18f, 0.5f}, {0, 0}, {50, 50}});
    gem.picture = "gem";
    gem.color = Color::rgb8(40, 200, 120);
    h.coins = &label(s, &wallet, "coins", "0", {{0.62f, 0.5f}, {0, 0}, {170, 80}}, 52, kInk);
    h.ButtonPause =
        &button(s, &basique, "ButtonPause", "II", {{0.05f, 0.92f}, {0, 0}, {100, 100}}, kSoft).gameObject();
    h.ButtonPause->setActive(false);
    h.Fps = &label(s, &basique, "Fps", "", {{0.07f, 0.03f}, {0, 0}, {240, 40}}, 26, kInk);
    h.Fps->align = TextAlign::Left;

    // The gem popup: "+ n" rising from the wallet, removed after half a second.
    GameObject& popup = s.create("animCoins", h.coins ? &h.coins->gameObject() : root);
    auto& popupText = popup.addComponent<Text>();
    popupText.rect = layout({{0.5f, 0.5f}, {0, 0}, {200, 60}});
    popupText.fontSize = 44;
    popupText.color = Color::rgb8(20, 160, 90);
    popupText.bold = true;
    popup.addComponent<AddCoin>();
    auto& rise = popup.addComponent<Animator>();
    rise.addState("Rise", slideClip(&popup, {0, -10}, {0, -90}, 1, 0.2f, 0.5f));
    popup.setActive(false);
    h.animCoins = &popup;

    // Screens that show while the main canvas is not drawn (after a game over, in the pause) live on a
    // canvas of their own, drawn above it.
    GameObject& overlayObject = s.create("Canvas_Overlay");
    overlayObject.addComponent<Canvas>().sortOrder = 1;
    GameObject* overlay = &overlayObject;

    // Game over.
    GameObject& over = screen(s, overlay, "HUD_GameOver", kShade);
    h.HUD_GameOver = &over;
    label(s, &over, "Game over title", "GAME OVER", {{0.5f, 0.8f}, {0, 0}, {1000, 160}}, 120, kSoft).bold =
        true;
    h.Score2 = &label(s, &over, "Score2", "SCORE", {{0.38f, 0.6f}, {0, 0}, {300, 60}}, 40, kSoft);
    h.ScoreFini = &label(s, &over, "ScoreFini", "0", {{0.38f, 0.5f}, {0, 0}, {300, 110}}, 96, kSoft);
    h.highscore2 = &label(s, &over, "highscore2", "BEST", {{0.62f, 0.6f}, {0, 0}, {300, 60}}, 40, kSoft);
    h.highScoreReward =
        &label(s, &over, "highScoreReward", "", {{0.62f, 0.5f}, {0, 0}, {300, 110}}, 96, kAccent);
    h.Restart = &label(s, &over, "Restart", "The game restarts in a moment",
                       {{0.5f, 0.36f}, {0, 0}, {1000, 60}}, 36, kSoft);
    h.Restart1 = &button(s, &over, "Restart1", "RESTART", {{0.5f, 0.22f}, {0, 0}, {420, 120}}, kAccent);
    h.share = &button(s, &over, "share", "SHARE", {{0.3f, 0.22f}, {0, 0}, {260, 100}}, kSoft);
    h.skip = &button(s, &over, "skip", "SKIP", {{0.7f, 0.22f}, {0, 0}, {260, 100}}, kSoft);
    // Shown only on a new high score.
    h.share->gameObject().setActive(false);
    h.skip->gameObject().setActive(false);
    GameObject& reward = panel(s, &over, "HUD_reward", {{0.5f, 0.08f}, {0, 0}, {700, 110}});
    h.HUD_reward = &reward;
    h.Reward = &button(s, &reward, "Reward", "REVIVE (VIDEO)", {{0.5f, 0.5f}, {0, 0}, {560, 100}},
                       Color::rgb8(90, 210, 140));
    reward.setActive(false);
    over.setActive(false);

    // Pause screens.
    GameObject& pause = screen(s, overlay, "Hud_Pause", kShade);
    h.Hud_Pause = &pause;
    label(s, &pause, "Pause title", "PAUSE", {{0.5f, 0.7f}, {0, 0}, {800, 160}}, 120, kSoft).bold = true;
    h.resume = &button(s, &pause, "Resume", "RESUME", {{0.5f, 0.4f}, {0, 0}, {420, 120}}, kAccent);
    pause.setActive(false);
    GameObject& holdPause = screen(s, root, "ScreenPause", {0.08f, 0.09f, 0.14f, 0.35f});
    label(s, &holdPause, "Hold hint", "KEEP A FINGER ON THE SCREEN", {{0.5f, 0.5f}, {0, 0}, {1400, 100}}, 64,
          kSoft);
    holdPause.setActive(false);
    h.ScreenPause = &holdPause;

    // Mission reward banner.
    GameObject& banner =
        panel(s, root, "RécompensedeMission", {{0.5f, 0.7f}, {0, 0}, {900, 170}}, {1, 1, 1, 0.85f});
    h.NomDeMIssion = &label(s, &banner, "NomDeMIssion", "", {{0.5f, 0.7f}, {0, 0}, {860, 70}}, 44, kInk);
    h.missionRecompense =
        &label(s, &banner, "missionRecompense", "", {{0.5f, 0.28f}, {0, 0}, {400, 70}}, 52, kAccent);
    banner.setActive(false);
    h.RecompensedeMission = &banner;

    // The exit fade that covers the restart.
    GameObject& fade = screen(s, overlay, "Exit fade", {0.97f, 0.97f, 0.98f, 1});
    fade.getComponent<Widget>()->alpha = 0;
    auto& fadeAnim = fade.addComponent<Animator>();
    int idle = fadeAnim.addState("Idle", slideClip(&fade, {0, 0}, {0, 0}, 0, 0, 0));
    int exitState = fadeAnim.addState("Exit", slideClip(&fade, {0, 0}, {0, 0}, 0, 1, kExitFadeSeconds));
    fadeAnim.addParameter("exit");
    fadeAnim.addTransition({idle, exitState, {{"exit", true}}});
    h.exitAnimator = &fadeAnim;
    return h;
}

void wireMenuScreens(Scene& s, Hud& hud, Cam& cam, Deplacemennt&) {
    GameObject* root = &hud.Canvas_Principale->gameObject();
    GameObject* menu = hud.mainMenu;
    auto& manager = s.create("HUD manager").addComponent<GestionHUD>();
    auto& attention = s.create("HUD animations").addComponent<GestionAnimation>();
    attention.animatorHUDPrincipale = hud.HUD_Principale;

    struct Entry {
        Button* button;
        const char* name;
        const char* title;
    };
    Entry entries[] = {
        {hud.skinsButton, "HUD_Skin", "SKINS"},           {hud.rouletteButton, "HUD_roullette", "ROULETTE"},
        {hud.upgradesButton, "HUD_Upgrades", "UPGRADES"}, {hud.decorButton, "HUD_Decor", "DECOR"},
        {hud.missionsButton, "HUD_Mission", "MISSIONS"},  {hud.leaderboardButton, "Classement", "RANKING"},
        {hud.settingsButton, "HUD_Settings", "SETTINGS"}};
    for (Entry& e : entries) {
        GameObject& scr = screen(s, root, e.name, {1, 1, 1, 0.35f});
        label(s, &scr, std::string(e.name) + " title", e.title, {{0.5f, 0.88f}, {0, 0}, {900, 140}}, 96, kInk)
            .bold = true;
        label(s, &scr, std::string(e.name) + " soon", "Coming soon", {{0.5f, 0.5f}, {0, 0}, {900, 80}}, 48,
              kInk);
        Button& back = backButton(s, scr);
        scr.setActive(false);
        GameObject* screenObject = &scr;
        GestionHUD* m = &manager;
        GestionAnimation* a = &attention;
        Cam* c = &cam;
        std::string name = e.name;
        // Leaving the main menu: its state machine slides it away, then the screen arrives. The
        // leaderboard's entry is the leaderboard client's (content/leaderboard_ui.cpp): it opens its
        // screen only once a table has arrived.
        if (name != "Classement")
            e.button->onClick.add([=] {
                a->BackHUDPrincipale();
                if (name == "HUD_Skin") {
                    c->activeSkin();
                    m->BasiqueToSkin();
                } else if (name == "HUD_roullette") {
                    m->BasiqueToRoullette();
                } else if (name == "Classement") {
                    a->AffichageHUDClassement();
                } else {
                    if (name == "HUD_Upgrades")
                        c->activeAmélioration();
                    screenObject->setActive(true);
                }
            });
        back.onClick.add([=] {
            screenObject->setActive(false);
            a->ActiveHUDPrincipale();
            if (name == "HUD_Skin")
                c->desactivateSkin();
            if (name == "HUD_Upgrades")
                c->desactiveAmélioration();
            menu->setActive(true);
        });
        if (name == "HUD_Skin")
            manager.HUD_Skin = screenObject;
        if (name == "HUD_roullette")
            manager.HUD_roullette = screenObject;
        if (name == "Classement")
            attention.HUD_Classement = screenObject;
        if (name == "HUD_Mission")
            attention.HUD_Mission = screenObject;
    }
    manager.HUD_Basique = menu;
}

} // namespace tessaro::content
