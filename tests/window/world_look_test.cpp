// The 3D world's look in a real window under a private Xvfb, read back from the drawn pixels: the sky
// shows the camera's background colour (the theme's sky) partway up, lighter toward the horizon and deeper
// toward the top, and follows a change of that colour at the next frame; a mesh that casts a shadow darkens
// the ground near it, the shadow follows the mesh when it moves, and nothing is darkened by a mesh that
// casts none or that stands beyond the ground's edge; every side of a box the running view shows (its top,
// the side facing the camera and the one facing the track's middle, on either side of it) has a shade of
// its own, so a box reads as a box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/render.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/window/game_window.hpp"
#include "tests/window/pixels.hpp"

using namespace tessaro;
using tessaro::testing::at;
using tessaro::testing::Rgb;

namespace {

constexpr int kW = 640, kH = 360;

struct WorldWindow : tessaro::testing::WindowTest {
    tessaro::testing::GlWindow gl;
    Runtime rt{{}};
    Camera* camera = nullptr;
    GameObject* caster = nullptr;

    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        std::string err;
        ASSERT_TRUE(gl.open(kW, kH, &err)) << err;
        rt.registerScene("W", [this](Scene& s) {
            GameObject& eye = s.create("Camera");
            camera = &eye.addComponent<Camera>();
            Material& white = s.material("Ground");
            white.color = Color::rgb8(240, 240, 240);
            GameObject& ground = s.create("Ground");
            ground.transform().setPosition({0, -0.5f, 0});
            ground.transform().setLocalScale({40, 1, 40});
            auto& g = ground.addComponent<MeshRenderer>();
            g.material = &white;
            g.receivesShadows = true;
            Material& green = s.material("Caster");
            green.color = Color::rgb8(0, 255, 0);
            caster = &s.create("Caster");
            caster->transform().setPosition({0, 2, 0});
            auto& c = caster->addComponent<MeshRenderer>();
            c.material = &green;
            c.castsShadow = true;
        });
        ASSERT_TRUE(rt.loadScene("W"));
    }
    void TearDown() override { gl.close(); }

    Image24 draw() {
        gl.renderer->draw(rt.scene(), kW, kH, 0, 0);
        Image24 img = gl.window->readPixels();
        gl.window->swap();
        return img;
    }
    // Where the ground is darker than in the picture without the caster, in the ground's own grey (the
    // green caster itself is left out): how many pixels, and their middle.
    struct Shade {
        int pixels = 0;
        float x = 0, y = 0;
    };
    static Shade shadeBetween(const Image24& without, const Image24& with) {
        Shade s;
        for (int py = 0; py < kH; ++py)
            for (int px = 0; px < kW; ++px) {
                Rgb a = at(without, px, py), b = at(with, px, py);
                bool grey = std::abs(b.r - b.g) < 40 && std::abs(b.g - b.b) < 50;
                if (grey && b.r < a.r - 12 && b.g < a.g - 12 && b.b < a.b - 12) {
                    ++s.pixels;
                    s.x += static_cast<float>(px);
                    s.y += static_cast<float>(py);
                }
            }
        if (s.pixels > 0) {
            s.x /= static_cast<float>(s.pixels);
            s.y /= static_cast<float>(s.pixels);
        }
        return s;
    }
};

TEST_F(WorldWindow, TheSkyShowsTheBackgroundColourFromTheHorizonUpAndFollowsItsChanges) {
    // Level, over nothing but sky: the middle row is the horizon, the top row 30 degrees up.
    camera->transform().setPosition({0, 2, 0});
    camera->transform().lookAt({10, 2, 0});
    caster->setActive(false);
    // The row where the view's elevation reaches the one that shows the background itself.
    float tanY = std::tan(30.f * 3.14159265f / 180.f);
    float elevation = std::asin(sdl::kSkyElevation);
    int skyRow = static_cast<int>(std::lround(kH / 2.0 - std::tan(elevation) / tanY * kH / 2.0));
    const Color themes[] = {Color::rgb8(120, 190, 240), Color::rgb8(250, 150, 100), Color::rgb8(12, 12, 35)};
    for (Color sky : themes) {
        camera->backgroundColor = sky; // as a theme or the colour tool sets it, between two frames
        Image24 img = draw();
        Rgb s = at(img, kW / 2, skyRow), top = at(img, kW / 2, 0), horizon = at(img, kW / 2, kH / 2 + 1);
        EXPECT_NEAR(s.r, sky.r * 255, 8) << sky.r;
        EXPECT_NEAR(s.g, sky.g * 255, 8) << sky.g;
        EXPECT_NEAR(s.b, sky.b * 255, 8) << sky.b;
        EXPECT_LT(top.r + top.g + top.b, s.r + s.g + s.b) << "deeper toward the top";
        EXPECT_GT(horizon.r + horizon.g + horizon.b, s.r + s.g + s.b) << "lighter at the horizon";
    }
    // A fog colour of its own sets the horizon, not the sky above it.
    camera->backgroundColor = themes[0];
    camera->fogColor = Color::rgb8(255, 60, 60);
    Image24 img = draw();
    Rgb horizon = at(img, kW / 2, kH / 2 + 1), s = at(img, kW / 2, skyRow);
    EXPECT_GT(horizon.r, horizon.b);
    EXPECT_NEAR(s.b, 240, 8);
}

TEST_F(WorldWindow, AShadowDarkensTheGroundUnderItsCasterAndFollowsItWhenItMoves) {
    camera->transform().setPosition({-9, 12, 0});
    camera->transform().lookAt({0, 0, 0});
    caster->setActive(false);
    Image24 bare = draw();
    caster->setActive(true);
    Shade here = shadeBetween(bare, draw());
    EXPECT_GT(here.pixels, 150);

    // Moved sideways (to the left on the screen) and forward (up on the screen): so is its shadow.
    caster->transform().setPosition({3, 2, 4});
    Shade moved = shadeBetween(bare, draw());
    EXPECT_GT(moved.pixels, 100);
    EXPECT_LT(moved.x, here.x - 40);
    EXPECT_LT(moved.y, here.y - 15);

    // Lower, nearer the ground: a smaller, darker shadow that still reads.
    caster->transform().setPosition({0, 0.6f, 0});
    Shade low = shadeBetween(bare, draw());
    EXPECT_GT(low.pixels, 50);

    // Beyond the ground's edge, or casting none: the ground stays as it was.
    caster->transform().setPosition({0, 2, 30});
    EXPECT_EQ(shadeBetween(bare, draw()).pixels, 0);
    caster->transform().setPosition({0, 2, 0});
    caster->getComponent<MeshRenderer>()->castsShadow = false;
    EXPECT_EQ(shadeBetween(bare, draw()).pixels, 0);
    EXPECT_EQ(gl.renderer->stats().shadows, 0);
}

TEST_F(WorldWindow, EachSideOfABoxTheRunningViewShowsHasAShadeOfItsOwn) {
    // The running view: behind and above the cube, looking down the track (+x); boxes ahead, to either
    // side of the middle, in a dark, a light and a bright colour.
    camera->transform().setPosition({-4, 3.75f, 0});
    camera->transform().lookAt({8, 0.5f, 0});
    caster->getComponent<MeshRenderer>()->castsShadow = false;
    Color& colour = caster->getComponent<MeshRenderer>()->material->color;
    auto shade = [](const Image24& img, Vec3 world, const Camera& cam) {
        std::optional<Vec2> p = worldToScreenPoint(cam, world, kW, kH);
        EXPECT_TRUE(p);
        if (!p)
            return 0;
        Rgb c = at(img, static_cast<int>(p->x), kH - 1 - static_cast<int>(p->y));
        return c.r + c.g + c.b;
    };
    for (Color c : {Color::rgb8(45, 52, 75), Color::rgb8(200, 200, 200), Color::rgb8(230, 57, 70)})
        for (float z : {-1.6f, 1.6f}) {
            colour = c;
            caster->transform().setPosition({3, 0.5f, z});
            Image24 img = draw();
            int top = shade(img, {3, 1, z}, *camera);
            int front = shade(img, {2.5f, 0.5f, z}, *camera);
            int side = shade(img, {3, 0.5f, z - std::copysign(0.5f, z)}, *camera);
            SCOPED_TRACE(::testing::Message()
                         << "colour " << c.r * 255 << " " << c.g * 255 << " " << c.b * 255 << ", z " << z
                         << ": top " << top << " front " << front << " side " << side);
            EXPECT_GT(top, std::max(front, side));
            // Apart by an eighth of the brighter at least, as the eye tells faces apart.
            auto apart = [](int a, int b) { return std::abs(a - b) * 8 >= std::max(a, b); };
            EXPECT_TRUE(apart(front, side));
            EXPECT_TRUE(apart(top, front));
            EXPECT_TRUE(apart(top, side));
        }
}

} // namespace
