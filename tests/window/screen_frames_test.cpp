// Whole frames of the game in a real window under a private Xvfb, read back from the pixels: the game
// over fades out into the reload, and the frame drawn right after the reload is the finished menu
// (nothing of the run over it, nothing still laid out for the run), the same as the menu a second later.
// Every frame from a game over to the next run, and from each press in the menu to its screen standing,
// is a finished picture: never one flat colour, every screen whole (its title and its back or main
// control) from the first frame it is drawn, and, while a screen is awaited, the frames show the screen
// left or the camera on its way, never a camera standing over neither.
#include <gtest/gtest.h>

#include <cstdlib>

#include <functional>
#include <string>
#include <vector>

#include "content/values.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/ui/ui_layout.hpp"
#include "run/game_over.hpp"
#include "run/game_over_choice.hpp"
#include "tests/window/game_window.hpp"

using namespace tessaro;

namespace {

using GameWindow = tessaro::testing::GameWindowTest;

// The largest mean difference of one colour channel over the 40x40 blocks of two frames.
double worstBlock(const Image24& a, const Image24& b, int* bx, int* by) {
    double worst = 0;
    for (int y0 = 0; y0 + 40 <= a.h; y0 += 40)
        for (int x0 = 0; x0 + 40 <= a.w; x0 += 40) {
            long sum = 0;
            for (int y = y0; y < y0 + 40; ++y)
                for (int x = x0; x < x0 + 40; ++x)
                    for (int c = 0; c < 3; ++c) {
                        size_t i =
                            (static_cast<size_t>(y) * static_cast<size_t>(a.w) + static_cast<size_t>(x)) * 3 +
                            static_cast<size_t>(c);
                        sum += std::abs(a.rgb[i] - b.rgb[i]);
                    }
            double mean = static_cast<double>(sum) / (40 * 40 * 3);
            if (mean > worst) {
                worst = mean;
                *bx = x0;
                *by = y0;
            }
        }
    return worst;
}

TEST_F(GameWindow, TheGameOverFadesIntoTheFinishedMenu) {
    Runtime* rt = game.rt.get();
    auto player = [&]() -> Deplacemennt& { return game.player(); };
    rt->runFrames(100);
    ASSERT_TRUE(game.startRun());
    rt->runFrames(100);
    Vec3 at = player().transform().position();
    player().transform().setPosition({at.x, at.y, 11}); // over the track's edge: the cube falls
    for (int i = 0; i < 1000 && !player().gameOverRan(); ++i)
        rt->frame();
    ASSERT_TRUE(player().gameOverRan());

    // The game-over screen, then the exit fade, which ends just before the reload: no blank screen
    // held while the game's figures are banked.
    game.widgetsOnly = true;
    int64_t loads = rt->sceneLoads();
    auto* fade = rt->scene().findAny(names::object::ExitFade)->getComponent<Widget>();
    double fadeFrom = -1, blankFrom = -1;
    while (rt->sceneLoads() == loads && rt->time().realTimePrecise() < 60) {
        float a = fade->gameObject().activeInHierarchy() ? widgetAlpha(*fade) : 0;
        double now = rt->time().realTimePrecise();
        if (a > 0.01f && fadeFrom < 0)
            fadeFrom = now;
        if (a > 0.99f && blankFrom < 0)
            blankFrom = now;
        rt->frame();
    }
    ASSERT_NE(rt->sceneLoads(), loads) << "no reload after the game over";
    double reloadAt = rt->time().realTimePrecise();
    ASSERT_GE(fadeFrom, 0) << "no exit fade";
    ASSERT_GE(blankFrom, 0) << "the exit fade never covered the run";
    EXPECT_NEAR(blankFrom - fadeFrom, content::kExitFadeSeconds, 0.1) << "the fade's own length";
    EXPECT_LE(reloadAt - blankFrom, rewind::kExitSeconds - content::kExitFadeSeconds + 0.05)
        << "the blank screen is held before the reload";
    EXPECT_GE(fadeFrom, 0.5) << "the game-over screen did not show before the fade";
    Image24 first = game.shot("reload_first_frame.png");
    ASSERT_EQ(first.w, 1280);
    ASSERT_EQ(first.h, 720);

    // Logically: the run's widgets hidden, the menu at its place, whole.
    Scene& s = rt->scene();
    Deplacemennt& p = player();
    EXPECT_FALSE(p.Strt);
    EXPECT_FALSE(p.Score->isActiveAndEnabled()) << "the run's score over the menu";
    EXPECT_FALSE(p.ButtonPause->activeInHierarchy()) << "the pause button over the menu";
    auto* menu = s.find(names::object::HUD_Principale)->getComponent<Widget>();
    EXPECT_EQ(widgetAlpha(*menu), 1);
    EXPECT_EQ(menu->rect.offset, (Vec2{0, 0}));
    for (GameObject* o : {s.findAny(names::object::HUD_Decor), s.findAny(names::object::HUD_GameOver),
                          s.findAny(names::object::ExitFade)})
        EXPECT_TRUE(!o->activeInHierarchy() || widgetAlpha(*o->getComponent<Widget>()) < 0.01f) << o->name();

    // On the pixels: the same picture as the menu a second later, block by block.
    rt->runFrames(100);
    Image24 later = game.shot("reload_menu_later.png");
    int bx = 0, by = 0;
    double worst = worstBlock(first, later, &bx, &by);
    EXPECT_LT(worst, 2) << "the first frame differs from the settled menu around " << bx << "," << by
                        << " (from the top left)";
}

} // namespace

namespace {

// The share of a frame's pixels in its most common colour (by 8 levels a channel, with the neighbouring
// steps): a flat frame, one colour over the window, has nearly all of them there. A sky's gradient spreads
// over many steps.
double flatShare(const Image24& img) {
    std::vector<int> bins(32 * 32 * 32, 0);
    const size_t n = static_cast<size_t>(img.w) * static_cast<size_t>(img.h);
    for (size_t i = 0; i < n; ++i)
        ++bins[(static_cast<size_t>(img.rgb[i * 3] >> 3) << 10) |
               (static_cast<size_t>(img.rgb[i * 3 + 1] >> 3) << 5) |
               static_cast<size_t>(img.rgb[i * 3 + 2] >> 3)];
    size_t top = static_cast<size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    const int r = static_cast<int>(top >> 10), g = static_cast<int>((top >> 5) & 31),
              b = static_cast<int>(top & 31);
    long around = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dg = -1; dg <= 1; ++dg)
            for (int db = -1; db <= 1; ++db) {
                int R = r + dr, G = g + dg, B = b + db;
                if (R >= 0 && R < 32 && G >= 0 && G < 32 && B >= 0 && B < 32)
                    around += bins[static_cast<size_t>((R << 10) | (G << 5) | B)];
            }
    return static_cast<double>(around) / static_cast<double>(n);
}

bool under(const GameObject* o, const GameObject& root) {
    for (; o; o = o->parent())
        if (o == &root)
            return true;
    return false;
}

// The game in a smaller window (software drawing, every frame read back), frames watched one by one.
struct ScreenFrames : tessaro::testing::GameWindowTest {
    ScreenFrames() : GameWindowTest(960, 540) {}
    void SetUp() override {
        GameWindowTest::SetUp();
        if (IsSkipped())
            return;
        game.readBack = true;
        game.prefs.setInt(keys::Coin, 500); // a draw to buy
        rt = game.rt.get();
        rt->runFrames(60);
    }
    Runtime* rt = nullptr;
    // The camera of the scene now (a reload makes another).
    Transform& camera() { return rt->scene().findAny(names::object::MainCamera)->transform(); }
    int shots = 0;

    GameObject& object(const std::string& name) {
        GameObject* o = rt->scene().findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool drawsUnder(const GameObject& root) const {
        for (const auto& d : game.drawn)
            if (under(&d.widget->gameObject(), root))
                return true;
        return false;
    }
    const sdl::DrawnWidget* drawnOf(const GameObject& o) const {
        for (const auto& d : game.drawn)
            if (&d.widget->gameObject() == &o)
                return &d;
        return nullptr;
    }
    // A press through a touch on the control's middle, where the window shows it.
    void press(const std::string& name) {
        auto* w = object(name).getComponent<Widget>();
        ASSERT_TRUE(w && widgetVisible(*w)) << name;
        Vec2 at = widgetRect(*w, static_cast<float>(game.w), static_cast<float>(game.h)).center();
        int64_t f = rt->time().frameCount();
        game.events.push({f + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
        game.events.push({f + 2, InputEvent::Kind::TouchEnded, {}, 0, at});
    }
    void key(const char* name) {
        int64_t f = rt->time().frameCount();
        game.events.push({f + 1, InputEvent::Kind::KeyDown, name, 0, {}});
        game.events.push({f + 2, InputEvent::Kind::KeyUp, name, 0, {}});
    }

    // A screen that must stand whole: its root, its title and its back (or main) control.
    struct Screen {
        std::string root, title, control;
    };
    // Frames from now until `to` stands (drawn, whole and at rest for 30 frames), `left` being the
    // screen the player leaves (drawn meanwhile, it is the picture in between); `held` says a frame shows
    // something finished of its own (the reward's presentation while the menu comes back).
    void watch(const std::string& what, const Screen& to, const std::string& left, int limit = 400,
               const std::function<bool()>& held = {}, bool cameraStill = true) {
        SCOPED_TRACE(what);
        GameObject& target = object(to.root);
        GameObject& title = object(to.title);
        GameObject& control = object(to.control);
        GameObject* before = left.empty() ? nullptr : &object(left);
        Transform* cam = &camera();
        Vec3 lastPos = cam->position();
        Quat lastRot = cam->rotation();
        int standing = 0, first = -1;
        sdl::DrawnWidget firstTitle;
        for (int i = 0; i < limit && standing < 30; ++i) {
            rt->frame();
            const bool moved = (cam->position() - lastPos).length() > 1e-4f ||
                               std::abs(cam->rotation().w - lastRot.w) > 1e-6f ||
                               std::abs(cam->rotation().y - lastRot.y) > 1e-6f;
            lastPos = cam->position();
            lastRot = cam->rotation();
            const double flat = flatShare(game.frame);
            if (flat > 0.95) {
                ADD_FAILURE() << "frame " << i << " is one flat colour (" << flat * 100 << " % of it)";
                writeShot(what, i);
            }
            const bool shown = drawsUnder(target);
            if (shown) {
                const sdl::DrawnWidget* t = drawnOf(title);
                const bool whole = t && drawnOf(control);
                if (!whole) {
                    ADD_FAILURE() << "frame " << i << ": " << to.root << " drawn without its "
                                  << (t ? to.control : to.title);
                    writeShot(what, i);
                }
                if (first < 0 && t) {
                    first = i;
                    firstTitle = *t;
                }
            } else if (!moved && !(before && drawsUnder(*before)) && !(held && held())) {
                ADD_FAILURE() << "frame " << i << ": neither " << to.root << " nor the screen left, "
                              << "and the camera stands";
                writeShot(what, i);
            }
            // Standing: drawn, at rest (its own fade in done, the camera still), as a player sees it before
            // the next press.
            const auto* root = target.getComponent<Widget>();
            const bool rest = !root || widgetAlpha(*root) > 0.99f;
            standing = shown && rest && (!moved || !cameraStill) ? standing + 1 : 0;
        }
        ASSERT_GE(first, 0) << to.root << " never drawn";
        EXPECT_EQ(standing, 30) << to.root << " never stood";
        // Laid out from its first frame: the title where it stands.
        const sdl::DrawnWidget* now = drawnOf(title);
        ASSERT_NE(now, nullptr);
        EXPECT_NEAR(firstTitle.x, now->x, 1) << to.title << " moved after its first frame";
        EXPECT_NEAR(firstTitle.y, now->y, 1) << to.title << " moved after its first frame";
        EXPECT_NEAR(firstTitle.w, now->w, 1) << to.title << " grew after its first frame";
    }
    // Frames until `done` (at most `limit`), none of one flat colour, through reloads too.
    void framesUntil(const std::string& what, const std::function<bool()>& done, int limit = 800) {
        SCOPED_TRACE(what);
        for (int i = 0; i < limit && !done(); ++i) {
            rt->frame();
            const double flat = flatShare(game.frame);
            if (flat > 0.95) {
                ADD_FAILURE() << "frame " << i << " is one flat colour (" << flat * 100 << " %)";
                writeShot(what, i);
            }
        }
        EXPECT_TRUE(done()) << "not done in " << limit << " frames";
    }
    void writeShot(const std::string& what, int i) {
        if (shots++ < 8)
            game.shot("screen_frames_" + std::to_string(shots) + "_" + std::to_string(i) + ".png");
        (void)what;
    }
};

const ScreenFrames::Screen kMenu{names::object::HUD_Principale, names::object::Title, names::object::Play};
ScreenFrames::Screen screenOf(const char* root) {
    return {root, std::string(root) + " title", std::string(root) + " back"};
}

TEST_F(ScreenFrames, EachMenuScreenStandsWholeFromItsFirstFrameAndTheMenuComesBackWhole) {
    for (const char* screen :
         {names::object::HUD_Decor, names::object::HUD_Mission, names::object::HUD_Settings,
          names::object::HUD_Upgrades, names::object::HUD_roullette}) {
        const std::string entry =
            screen == std::string_view(names::object::HUD_Decor)      ? names::object::DecorButton
            : screen == std::string_view(names::object::HUD_Mission)  ? names::object::MissionsButton
            : screen == std::string_view(names::object::HUD_Settings) ? names::object::SettingsButton
            : screen == std::string_view(names::object::HUD_Upgrades) ? names::object::UpgradesButton
                                                                      : names::object::RouletteButton;
        press(entry);
        watch(entry, screenOf(screen), names::object::HUD_Principale);
        press(std::string(screen) + " back");
        watch(std::string(screen) + " back", kMenu, screen);
    }
}

// The skin collection: the shop, its viewer and back, a draw from the shop, its reward, and WEAR back to
// the menu, which came after a flight through the won skin and a menu without its buttons.
TEST_F(ScreenFrames, TheCollectionsScreensStandWholeAndTheirFlightsCrossNothing) {
    press(names::object::SkinsButton);
    watch("SKINS", screenOf(names::object::HUD_Skin), names::object::HUD_Principale);
    press(names::object::MySkinsButton);
    watch("MY SKINS", {names::object::HUD_MySkin, "Viewer title", names::object::ViewerBack},
          names::object::HUD_Skin);
    press(names::object::ViewerBack);
    watch("the viewer's BACK", screenOf(names::object::HUD_Skin), names::object::HUD_MySkin);
    press(names::object::BuySkinButton);
    watch("BUY A SKIN", screenOf(names::object::HUD_roullette), names::object::HUD_Skin);
    press(names::object::Launch);
    // The strip turns for a while: drawn again once it has stopped.
    game.drawing = false;
    GameObject& reward = object(names::object::HUD_Récompense);
    for (int i = 0; i < 4000 && !reward.activeInHierarchy(); ++i)
        rt->frame();
    ASSERT_TRUE(reward.activeInHierarchy());
    game.drawing = true;
    rt->runFrames(100);
    GameObject& fond = object("Fond");
    press(names::object::Wear);
    // Until the menu comes back, 1.7 s later, the presented skin on its backdrop, seen from where it was
    // presented, is the picture in between.
    Transform* cam = &camera();
    const Vec3 rewardView = cam->position();
    watch("WEAR", kMenu, names::object::HUD_Récompense, 600,
          [&] { return fond.activeInHierarchy() && (cam->position() - rewardView).length() < 0.01f; });
}

// The daily reward's panel, over the menu at a scene's start, and back to the menu.
TEST_F(ScreenFrames, TheDailyPanelIsWholeFromItsFirstFrame) {
    object(names::object::PanelDailyRecompense).setActive(true);
    watch("DAILY", {names::object::PanelDailyRecompense, "Daily title", names::object::DailyClose},
          names::object::HUD_Principale);
    press(names::object::DailyClose);
    watch("COLLECT", kMenu, names::object::PanelDailyRecompense);
}

// The pause screen whole from its first frame; HOME and RESTART leave through the exit fade, never a flat
// frame, into the menu or the next run.
TEST_F(ScreenFrames, ThePauseScreenIsWholeAndItsWaysOutNeverFlat) {
    for (bool restart : {false, true}) {
        game.drawing = false; // to the run, not watched here
        ASSERT_TRUE(game.startRun());
        rt->runFrames(100);
        game.drawing = true;
        key("escape");
        watch("PAUSE", {names::object::Hud_Pause, "Pause title", names::object::PauseHome},
              names::object::HUD_Basique);
        EXPECT_NE(drawnOf(object(names::object::PauseRestart)), nullptr);
        EXPECT_NE(drawnOf(object(names::object::Resume)), nullptr);
        press(restart ? names::object::PauseRestart : names::object::PauseHome);
        const int64_t loads = rt->sceneLoads();
        framesUntil(restart ? "RESTART" : "HOME", [&] {
            if (rt->sceneLoads() == loads)
                return false;
            return restart ? game.player().Strt : rt->scene().find(names::object::Play) != nullptr;
        });
    }
}

// From the end of a run to the next one through PLAY AGAIN: the game-over screen whole from its first frame
// (its title, PLAY AGAIN and MENU), the exit fade over the world, the reloaded menu, and the next run
// starting; not one frame of one flat colour.
TEST_F(ScreenFrames, FromAGameOverThroughPlayAgainToTheNextRunNoFrameIsFlat) {
    game.drawing = false; // to the run, not watched here
    ASSERT_TRUE(game.startRun());
    rt->runFrames(100);
    game.drawing = true;
    Deplacemennt& p = game.player();
    Vec3 at = p.transform().position();
    p.transform().setPosition({at.x, at.y, 11}); // over the edge: the cube falls
    watch("GAME OVER", {names::object::HUD_GameOver, "Game over title", names::object::Restart1},
          names::object::HUD_Basique, 400, {}, false); // the camera drifts on
    EXPECT_NE(drawnOf(object(names::object::GameOverMenu)), nullptr);
    key("return");
    const int64_t loads = rt->sceneLoads();
    framesUntil("PLAY AGAIN", [&] { return rt->sceneLoads() != loads && game.player().Strt; });
}

} // namespace
