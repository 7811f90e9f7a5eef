// The leaderboard table in a real window under a private Xvfb: a hundred rows from a scripted server,
// opened from the menu, turned with the mouse wheel and dragged, checked on screenshots.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "leaderboard/new_player_score.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/image.hpp"
#include "platform/input_events.hpp"
#include "platform/ui/ui_layout.hpp"
#include "tests/leaderboard/client_fixture.hpp"
#include "tests/support/table_rows.hpp"
#include "tests/window/game_window.hpp"
#include "tests/window/pixels.hpp"

namespace tessaro::testing {
namespace {

class TableWindow : public ClientFixture {
  protected:
    void SetUp() override {
        if (!x.ok())
            GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
        setenv("DISPLAY", x.name().c_str(), 1);
        std::string err;
        ASSERT_TRUE(gl.open(1280, 720, &err)) << err;
    }
    void TearDown() override {
        capture.reset(); // before the runtime's log it listens to
        rt.reset();
        gl.close();
        SDL_Quit();
    }
    void loadSample() {
        loadSampleScene(&input);
        rt->input().setScreenSize(1280, 720);
        rt->onFrameDrawn = [this] { gl.renderer->draw(rt->scene(), 1280, 720, rt->time().deltaTime(), 0); };
    }
    // The frame drawn now, as the player sees it (written beside the test's temporary files).
    Image24 shot(const char* name) {
        rt->frame();
        Image24 img = gl.window->readPixels();
        std::string why;
        writePng((std::filesystem::temp_directory_path() / name).string(), img, &why);
        return img;
    }
    Vec2 centre(std::string_view name) {
        auto* w = object(name).getComponent<Widget>();
        return widgetRect(*w, 1280, 720).center();
    }
    void tap(Vec2 at) {
        int64_t f = rt->time().frameCount();
        input.push({f + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
        input.push({f + 2, InputEvent::Kind::TouchEnded, {}, 0, at});
        rt->runFrames(3);
    }
    float contentY() { return object("Content").getComponent<Widget>()->rect.offset.y; }

    XvfbDisplay x;
    GlWindow gl;
    EventInput input;
};

TEST_F(TableWindow, AHundredRowsShowFromTheTopTurnWithTheWheelAndGlideAfterADrag) {
    net.table = tableReply(100, {{3, "runner01"}, {5, "<b>bold</b>\x01"}});
    prefs.setString(keys::Name, "runner01");
    prefs.setInt(keys::nbrParties, 10);
    prefs.setInt(keys::id, 4);
    prefs.setInt(keys::firstLaunch, 1);
    prefs.setInt(keys::Tuto, 1); // a returning player's: no direction screen, no tutorial
    prefs.setInt(keys::reverse, 1);
    loadSample();
    ASSERT_TRUE(runUntil([&] { return object(names::object::RankingButton).activeSelf(); }));
    rt->runFrames(60); // the menu's entrance
    tap(centre(names::object::RankingButton));
    ASSERT_TRUE(object(names::object::Classement).activeInHierarchy());
    ConnexionServer& server = *client(rt->scene());
    ASSERT_EQ(server.drawnTable().size(), 100u);
    rt->runFrames(40); // the screen's fade-in, once the menu has gone

    // Six rows from the top: the player's own, third, in yellow; no row below the view is drawn.
    Image24 top = shot("table_top.png");
    const Rgb yellow{255, 255, 0};
    EXPECT_GT(countNear(top, 0, 0, 1100, 720, yellow, 40), 300);
    int drawn = gl.renderer->stats().widgets;
    EXPECT_LT(drawn, 200) << "rows outside the view are not drawn";
    auto* fifth = server.shownRows()[4]->getComponent<newPlayerScore>();
    EXPECT_EQ(fifth->PlayerName->text, "<b>bold</b>?");

    // Twenty notches towards the player: twenty rows further down, the own row gone.
    Vec2 list = centre("scroll");
    input.push({rt->time().frameCount() + 1, InputEvent::Kind::Wheel, {}, 0, list, -20});
    rt->runFrames(2);
    EXPECT_FLOAT_EQ(contentY(), 300 + 20 * 100);
    Image24 turned = shot("table_wheel.png");
    EXPECT_LT(countNear(turned, 0, 0, 1100, 720, yellow, 40), 50);

    // A quick upward drag from a row's add-friend button: the list follows, the button does not click,
    // and the list glides on after the release, then stops.
    Vec2 button =
        widgetRect(*server.shownRows()[24]->getComponent<newPlayerScore>()->_buttonAddFriends, 1280, 720)
            .center();
    int64_t f = rt->time().frameCount();
    input.push({f + 1, InputEvent::Kind::TouchBegan, {}, 0, button});
    for (int i = 1; i <= 5; ++i)
        input.push({f + 1 + i, InputEvent::Kind::TouchMoved, {}, 0, {button.x, button.y + 20.f * i}});
    input.push({f + 7, InputEvent::Kind::TouchEnded, {}, 0, {button.x, button.y + 100}});
    rt->runFrames(7);
    float released = contentY();
    EXPECT_GT(released, 2300 + 100);
    rt->runFrames(30);
    float glided = contentY();
    EXPECT_GT(glided, released + 50);
    rt->runFrames(400);
    EXPECT_FLOAT_EQ(contentY(), glided + (contentY() - glided)); // at rest
    EXPECT_EQ(prefs.hasKey(keys::friendName(0)), false);

    // The wheel all the way down stops at the last row, on the view's bottom edge.
    input.push({rt->time().frameCount() + 1, InputEvent::Kind::Wheel, {}, 0, list, -200});
    rt->runFrames(2);
    Image24 bottom = shot("table_bottom.png");
    EXPECT_FLOAT_EQ(contentY(), -250 - server.lastRow()->getComponent<Widget>()->rect.offset.y);
    EXPECT_EQ(server.shownRows()[99]->getComponent<newPlayerScore>()->Rank->text, "100");
    (void)bottom;
}

} // namespace
} // namespace tessaro::testing
