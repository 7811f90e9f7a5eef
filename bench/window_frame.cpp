// Frames in the window under a private Xvfb with the software renderer, at 1280x720 and at 3840x2160:
// a whole frame (the runtime's frame and its drawing, finished by GL) in the menu and in a run with its
// HUD, with the allocations each frame makes; the menu with its blurred backdrop against the same menu
// without it, frame by frame; the logic and the drawing apart; the drawing of one fixed
// running frame against a minimal program drawing the same meshes at reduced detail; and how closely the
// real clock paces frames to the game's 10 ms. Each checks what it drew (the menu showing, the run still
// running, the table's rows, the blur drawn on one side only, meshes on both sides of the drawing's
// reference). Without Xvfb or the window back end it says so, measures nothing and fails.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/headless/memory_preferences_storage.hpp"
#include "tests/support/allocation_counter.hpp"

#ifdef TESSARO_HAS_WINDOW
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/tessaro/bot_input.hpp"
#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "leaderboard/connexion_server.hpp"
#include "leaderboard/protocol.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/real_clock.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"
#include "tests/support/table_rows.hpp"
#include "tests/window/xvfb_display.hpp"

using namespace tessaro;

namespace {

// A returning player's store: the menu itself, not the steering question over it, and no tutorial.
void returningPlayer(Preferences& prefs) {
    prefs.setInt(keys::reverse, 1);
    prefs.setInt(keys::Tuto, 1);
}

struct WindowGame {
    std::unique_ptr<tessaro::testing::XvfbDisplay> x;
    std::unique_ptr<sdl::Window> window;
    std::unique_ptr<sdl::Renderer> renderer;
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    Log log;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<app::BotInput> bot;
    std::string why;
    bool draw = true;
    bool swap = true;
    bool running = false;
    int width = 1280, height = 720;

    WindowGame() {
        x = std::make_unique<tessaro::testing::XvfbDisplay>("3840x2160x24");
        if (!x->ok()) {
            why = x->whyNot();
            return;
        }
        setenv("DISPLAY", x->name().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::string err;
        window = sdl::Window::open("bench", width, height, &err);
        if (!window) {
            why = err;
            return;
        }
        renderer = std::make_unique<sdl::Renderer>(log);
        if (!renderer->init(&err)) {
            why = err;
            window.reset();
            return;
        }
        // A returning player's store: the menu itself, not the steering-direction screen of a first launch
        // nor the pseudo prompt.
        prefs.setInt(keys::Tuto, 1);
        prefs.setInt(keys::reverse, 1);
        prefs.setString(keys::Name, "runner01");
        Runtime::Services s;
        s.prefs = &prefs;
        s.log = &log;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        s.seed = 5;
        rt = std::make_unique<Runtime>(s);
        bot = std::make_unique<app::BotInput>(*rt, app::BotInput::Config{});
        rt->setInputSource(bot.get());
        rt->onFrameDrawn = [this] {
            if (!draw)
                return;
            renderer->draw(rt->scene(), width, height, rt->time().deltaTime(), rt->time().realTimePrecise());
            glFinish(); // count the software renderer's work in this frame, not in a later one
            if (swap)
                window->swap(); // also where GL takes a new size of the window
        };
        returningPlayer(prefs);
        content::registerScenes(*rt);
        rt->loadScene(names::SampleScene);
        rt->runFrames(300); // the menu's entrance is over
    }
    bool ok() const { return rt != nullptr; }

    // The window at that size (its drawable follows within a few event pumps).
    bool resize(int w, int h) {
        SDL_SetWindowSize(window->handle(), w, h);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int dw = 0, dh = 0;
        while (std::chrono::steady_clock::now() < until) {
            SDL_PumpEvents();
            window->drawableSize(dw, dh);
            if (dw == w && dh == h)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        window->swap(); // GL takes the new size of the window at a swap
        width = dw;
        height = dh;
        rt->input().setScreenSize(dw, dh);
        return dw == w && dh == h;
    }

    // From the menu into a run that never ends; false when the run did not start or has ended.
    bool startRun() {
        if (!running) {
            running = true;
            draw = false;
            runAboveTheObstacles(*rt);
            draw = true;
        }
        return stillRunning();
    }
    bool stillRunning() {
        Deplacemennt* p = content::player(rt->scene());
        return p && p->Strt;
    }
    bool menuShows() {
        GameObject* menu = rt->scene().findAny(names::object::HUD_Principale);
        return !running && menu && menu->activeInHierarchy();
    }

    // The cube runs above the obstacles (as the game-frame benchmark does), and the pools have placed
    // each of their copies once.
    static void runAboveTheObstacles(Runtime& rt) {
        for (auto& o : rt.scene().objects())
            if (o->name() == "Play")
                if (auto* b = o->getComponent<Button>())
                    b->click();
        Deplacemennt* p = content::player(rt.scene());
        for (int i = 0; i < 2000 && p && !p->Strt; ++i)
            rt.frame();
        if (p) {
            Transform& t = p->transform();
            t.setPosition({t.position().x, 6, 0});
        }
        rt.runFrames(1500);
    }

    // A second game brought once to the same running moment and never moved on: what the drawing
    // benchmarks draw, the very same picture in every run whatever ran before them.
    struct FixedRun {
        MemoryPreferencesStorage storage;
        Preferences prefs{&storage};
        std::unique_ptr<Runtime> rt;
        std::unique_ptr<app::BotInput> bot;
    };
    std::unique_ptr<FixedRun> fixed;
    Scene& fixedScene() {
        if (!fixed) {
            fixed = std::make_unique<FixedRun>();
            Runtime::Services s;
            s.prefs = &fixed->prefs;
            s.log = &log;
            s.physics = [] { return makeBulletPhysicsWorld(); };
            s.seed = 5;
            fixed->rt = std::make_unique<Runtime>(s);
            fixed->bot = std::make_unique<app::BotInput>(*fixed->rt, app::BotInput::Config{});
            fixed->rt->setInputSource(fixed->bot.get());
            fixed->rt->input().setScreenSize(1280, 720);
            returningPlayer(fixed->prefs);
            content::registerScenes(*fixed->rt);
            fixed->rt->loadScene(names::SampleScene);
            fixed->rt->runFrames(300);
            runAboveTheObstacles(*fixed->rt);
        }
        return fixed->rt->scene();
    }
    ~WindowGame();
};

WindowGame::~WindowGame() {
    fixed.reset();
    rt.reset();
    renderer.reset();
    window.reset();
    SDL_Quit();
}

WindowGame& game() {
    static WindowGame g;
    return g;
}

bool skipIfNoWindow(benchmark::State& state) {
    if (game().ok())
        return false;
    std::fprintf(stderr, "window_frame: no window to measure (%s); skipped\n", game().why.c_str());
    state.SkipWithError("no X display (Xvfb) for the window benchmark");
    return true;
}

constexpr const char* kNoRun = "the run did not start, or ended: the frames measured were not running";
constexpr const char* kNoMenu = "the main menu does not show";

// A whole frame at the benchmark's size, swap included, in the menu (range 2 = 0) or running (1):
// counters say the allocations per frame and what was drawn.
void wholeFrames(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    const bool run = state.range(2) != 0;
    if (run && !g.startRun())
        return state.SkipWithError(kNoRun);
    if (!g.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("the window could not take that size");
        return;
    }
    g.rt->runFrames(20); // text textures of the new size
    uint64_t misses = g.renderer->texts().misses();
    const double allocs = test::allocationsPerIteration(state, [&] { g.rt->frame(); });
    if (run ? !g.stillRunning() : !g.menuShows())
        return state.SkipWithError(run ? kNoRun : kNoMenu);
    if (g.renderer->stats().meshes == 0 || g.renderer->stats().widgets == 0)
        return state.SkipWithError("the frame drew no mesh or no widget");
    state.counters["allocs_per_frame"] = allocs;
    state.counters["text_misses_per_frame"] =
        static_cast<double>(g.renderer->texts().misses() - misses) / static_cast<double>(state.iterations());
    state.counters["widgets"] = g.renderer->stats().widgets;
    state.counters["meshes"] = g.renderer->stats().meshes;
    state.counters["blurs"] = g.renderer->stats().blurs; // the menu's blurred background, drawn or not
}

// The same meshes as the game draws them, by a minimal program: one shader, one draw call per visible
// mesh, spheres of 360 vertices, nothing else on screen. Matrices and colours are gathered beforehand.
class ReducedDetailReference {
  public:
    bool init(Scene& scene, int width, int height) {
        const char* vs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    gl_Position = uViewProj * w;
})";
        const char* fs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    float light = min(1.0, 0.6 + 0.5 * max(dot(n, uLightDir), 0.0));
    float f = clamp((length(vWorld - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    oColor = vec4(mix(uColor.rgb * light, uFogColor, f), uColor.a);
})";
        program_ = glCreateProgram();
        for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            glAttachShader(program_, sh);
            glDeleteShader(sh);
        }
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok)
            return false;
        model_ = glGetUniformLocation(program_, "uModel");
        normal_ = glGetUniformLocation(program_, "uNormalMat");
        color_ = glGetUniformLocation(program_, "uColor");
        makeShapes();
        return gather(scene, width, height);
    }

    void draw(int width, int height) {
        glViewport(0, 0, width, height);
        glClearColor(bg_.r, bg_.g, bg_.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program_);
        glUniformMatrix4fv(glGetUniformLocation(program_, "uViewProj"), 1, GL_FALSE, viewProj_.m);
        Vec3 light = Vec3{-0.6f, 1.0f, 0.3f}.normalized();
        glUniform3f(glGetUniformLocation(program_, "uLightDir"), light.x, light.y, light.z);
        glUniform3f(glGetUniformLocation(program_, "uCamPos"), camPos_.x, camPos_.y, camPos_.z);
        glUniform3f(glGetUniformLocation(program_, "uFogColor"), bg_.r, bg_.g, bg_.b);
        glUniform2f(glGetUniformLocation(program_, "uFog"), fog_[0], fog_[1]);
        for (const Item& it : items_) {
            glUniformMatrix4fv(model_, 1, GL_FALSE, it.model.m);
            glUniformMatrix3fv(normal_, 1, GL_FALSE, it.normal);
            glUniform4f(color_, it.color.r, it.color.g, it.color.b, it.color.a);
            glBindVertexArray(shapes_[it.shape].vao);
            glDrawArrays(GL_TRIANGLES, 0, shapes_[it.shape].count);
        }
        glDisable(GL_DEPTH_TEST);
    }

    size_t meshes() const { return items_.size(); }

  private:
    struct Shape {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
    };
    struct Item {
        sdl::Mat4 model;
        float normal[9];
        Color color;
        int shape;
    };

    static void face(std::vector<float>& v, std::initializer_list<Vec3> corners, Vec3 n) {
        for (Vec3 p : corners)
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }

    void upload(int shape, const std::vector<float>& v) {
        Shape& s = shapes_[shape];
        glGenVertexArrays(1, &s.vao);
        glGenBuffers(1, &s.vbo);
        glBindVertexArray(s.vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        s.count = static_cast<GLsizei>(v.size() / 6);
    }

    void makeShapes() {
        std::vector<float> cube;
        for (int axis = 0; axis < 3; ++axis)
            for (float sgn : {-0.5f, 0.5f}) {
                Vec3 n{axis == 0 ? sgn * 2 : 0, axis == 1 ? sgn * 2 : 0, axis == 2 ? sgn * 2 : 0};
                Vec3 u = axis == 0 ? Vec3{0, 0.5f, 0} : Vec3{0.5f, 0, 0};
                Vec3 w = axis == 2 ? Vec3{0, 0.5f, 0} : Vec3{0, 0, 0.5f};
                Vec3 c = n * 0.5f;
                face(cube, {c - u - w, c + u - w, c + u + w, c - u - w, c + u + w, c - u + w}, n);
            }
        upload(static_cast<int>(MeshShape::Cube), cube);
        std::vector<float> sphere;
        const int rings = 6, segments = 10; // 6 x 10 quads: 360 vertices
        auto at = [](int r, int sg) {
            float th = 3.14159265f * static_cast<float>(r) / rings;
            float ph = 6.2831853f * static_cast<float>(sg) / segments;
            return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        };
        for (int r = 0; r < rings; ++r)
            for (int sg = 0; sg < segments; ++sg) {
                Vec3 a = at(r, sg), b = at(r + 1, sg), c = at(r + 1, sg + 1), d = at(r, sg + 1);
                for (Vec3 p : {a, b, c, a, c, d})
                    sphere.insert(sphere.end(), {p.x * 0.5f, p.y * 0.5f, p.z * 0.5f, p.x, p.y, p.z});
            }
        upload(static_cast<int>(MeshShape::Sphere), sphere);
        std::vector<float> plane;
        face(plane,
             {{-0.5f, 0, -0.5f},
              {-0.5f, 0, 0.5f},
              {0.5f, 0, 0.5f},
              {-0.5f, 0, -0.5f},
              {0.5f, 0, 0.5f},
              {0.5f, 0, -0.5f}},
             {0, 1, 0});
        upload(static_cast<int>(MeshShape::Plane), plane);
        std::vector<float> diamond;
        Vec3 ring[4] = {{0.5f, 0, 0}, {0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0, -0.5f}};
        for (int i = 0; i < 4; ++i)
            for (Vec3 tip : {Vec3{0, 0.5f, 0}, Vec3{0, -0.5f, 0}}) {
                Vec3 a = ring[i], b = ring[(i + 1) % 4];
                Vec3 n = cross(a - tip, b - tip).normalized();
                if (dot(n, tip + a + b) < 0)
                    n = -n;
                face(diamond, {tip, a, b}, n);
            }
        upload(static_cast<int>(MeshShape::Diamond), diamond);
        glBindVertexArray(0);
    }

    // The camera and every mesh the game's renderer would not cull, as the game's renderer sees them.
    bool gather(Scene& scene, int width, int height) {
        Camera* camera = nullptr;
        for (Component* c : scene.componentList())
            if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->isActiveAndEnabled() && !camera)
                camera = cam;
        if (!camera)
            return false;
        bg_ = camera->backgroundColor;
        camPos_ = camera->transform().position();
        float aspect = static_cast<float>(width) / static_cast<float>(height);
        float nearP = std::max(0.01f, camera->nearPlane), farP = std::max(nearP + 1, camera->farPlane);
        sdl::Mat4 view = sdl::viewMatrix(camPos_, camera->transform().rotation());
        viewProj_ = sdl::perspective(camera->fieldOfView, aspect, nearP, farP) * view;
        fog_[0] = std::min(140.f, farP * 0.1f);
        fog_[1] = std::min(1300.f, farP);
        float tanY = std::tan(camera->fieldOfView * 3.14159265f / 360.f), tanX = tanY * aspect;
        for (Component* c : scene.componentList()) {
            auto* r = dynamic_cast<MeshRenderer*>(c);
            if (!r || !r->isActiveAndEnabled() || !r->material)
                continue;
            const Transform& t = r->transform();
            Vec3 s = t.lossyScale(), p = t.position();
            if (s.x == 0 || s.y == 0 || s.z == 0)
                continue;
            Vec3 e = view.transformPoint(p);
            float radius = 0.87f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            float depth = -e.z;
            if (depth + radius < nearP || depth - radius > farP ||
                std::fabs(e.x) > depth * tanX + radius * 1.5f + radius * tanX ||
                std::fabs(e.y) > depth * tanY + radius * 1.5f + radius * tanY)
                continue;
            Quat q = t.rotation();
            Item it{sdl::modelMatrix(p, q, s), {}, r->material->color, static_cast<int>(r->shape)};
            Vec3 ax = q.rotate({1, 0, 0}) * (1 / s.x), ay = q.rotate({0, 1, 0}) * (1 / s.y),
                 az = q.rotate({0, 0, 1}) * (1 / s.z);
            float n[9] = {ax.x, ax.y, ax.z, ay.x, ay.y, ay.z, az.x, az.y, az.z};
            std::copy(n, n + 9, it.normal);
            items_.push_back(it);
        }
        return true;
    }

    GLuint program_ = 0;
    GLint model_ = -1, normal_ = -1, color_ = -1;
    Shape shapes_[4];
    std::vector<Item> items_;
    sdl::Mat4 viewProj_;
    Vec3 camPos_;
    Color bg_;
    float fog_[2] = {140, 1300};
};

ReducedDetailReference* reference() {
    static std::unique_ptr<ReducedDetailReference> r = [] {
        auto ref = std::make_unique<ReducedDetailReference>();
        if (!game().ok() || !ref->init(game().fixedScene(), 1280, 720))
            ref.reset();
        return ref;
    }();
    return r.get();
}

// The window at 1280x720 for the fixed frame's drawing.
bool readyToDrawTheFixedFrame(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return false;
    if (!game().resize(1280, 720)) {
        state.SkipWithError("the window could not take that size");
        return false;
    }
    game().fixedScene();
    return true;
}

} // namespace

static void BM_WindowMenuFrame(benchmark::State& state) {
    wholeFrames(state);
}
BENCHMARK(BM_WindowMenuFrame)->Args({1280, 720, 0})->Args({3840, 2160, 0})->Unit(benchmark::kMillisecond);

// What the menu's blur costs: whole menu frames (logic, drawing, swap) with the blurred backdrop shown,
// against the same menu with the backdrop hidden, one of each in turn in the same loop, so the shared
// machine's load falls on both alike. The reference is the very frame the player would see without the
// blur: the same world and widgets but the backdrop. The blurred side keeps the world drawn small and its
// blurred copy (the sharp world would be hidden under it), redoes them where the menu's turning gems
// and the record's fireworks moved (blur_repairs; whole: blur_rebuilds), and lays the blurred copy over
// the window.
static void BM_WindowMenuBlurOverReference(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    if (!g.menuShows()) {
        state.SkipWithError("the blur is measured in the menu, and the menu does not show");
        return;
    }
    if (!g.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("the window could not take that size");
        return;
    }
    GameObject* backdrop = g.rt->scene().findAny(names::object::MenuBlur);
    if (!backdrop) {
        state.SkipWithError("no blurred backdrop in the menu");
        return;
    }
    g.rt->runFrames(20); // text textures of the new size
    using Clock = std::chrono::steady_clock;
    struct Side {
        double seconds = 0;
        long long allocs = 0;
        int blurs = 0, rebuilds = 0, repairs = 0;
    } blurred, reference;
    auto measure = [&](Side& side, bool shown) {
        backdrop->setActive(shown);
        long long a0 = test::allAllocations.load();
        auto t0 = Clock::now();
        g.rt->frame();
        auto t1 = Clock::now();
        side.allocs += test::allAllocations.load() - a0;
        side.seconds += std::chrono::duration<double>(t1 - t0).count();
        side.blurs += g.renderer->stats().blurs;
        side.rebuilds += g.renderer->stats().blurRebuilds;
        side.repairs += g.renderer->stats().blurRepairs;
    };
    // Each side's first frames compile the software renderer's shader variants for its framebuffers.
    for (int i = 0; i < 4; ++i) {
        backdrop->setActive(i % 2 == 0);
        g.rt->frame();
    }
    bool blurFirst = true; // taking turns at going first: neither frame always follows the other
    for (auto _ : state) {
        measure(blurFirst ? blurred : reference, blurFirst);
        measure(blurFirst ? reference : blurred, !blurFirst);
        blurFirst = !blurFirst;
    }
    backdrop->setActive(true);
    double n = static_cast<double>(state.iterations());
    // The blurred side drew its blur in every frame, the reference in none; the menu stood throughout.
    if (blurred.blurs != static_cast<int>(state.iterations()) || reference.blurs != 0 || !g.menuShows())
        return state.SkipWithError("the blurred frames did not all draw the blur, or the reference drew one");
    state.counters["blur_ms"] = blurred.seconds * 1e3 / n;
    state.counters["reference_ms"] = reference.seconds * 1e3 / n;
    state.counters["blur_over_reference"] = blurred.seconds / reference.seconds;
    state.counters["allocs_per_frame"] = static_cast<double>(blurred.allocs) / n;
    state.counters["blur_rebuilds"] = blurred.rebuilds; // blurred copies made whole
    state.counters["blur_repairs"] = blurred.repairs;   // and redone where the world moved
    state.counters["reference_allocs_per_frame"] = static_cast<double>(reference.allocs) / n;
}
BENCHMARK(BM_WindowMenuBlurOverReference)->Args({1280, 720})->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowMenuBlurOverReference)->Args({3840, 2160})->Iterations(60)->Unit(benchmark::kMillisecond);

// The leaderboard screen open at 1280x720 in the menu, on a table of range(0) rows: the six rows that fit
// its view are the reference for a hundred, whose other rows cost nothing. Still (range 1 = 0), or turned
// by a notch of the wheel every frame (1), twenty rows down and back up again.
static void BM_WindowTableFrame(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    if (!g.menuShows() || !g.resize(1280, 720)) {
        state.SkipWithError("the table is measured in the menu, at 1280x720");
        return;
    }
    Scene& s = g.rt->scene();
    GameObject* leaderboard = s.findAny(names::object::Leaderboard);
    ConnexionServer* server = leaderboard ? leaderboard->getComponent<ConnexionServer>() : nullptr;
    GameObject* menu = s.findAny(names::object::HUD_Principale);
    GameObject* screen = s.findAny(names::object::Classement);
    if (!server || !menu || !screen) {
        state.SkipWithError("no leaderboard screen in the scene");
        return;
    }
    Log quiet;
    std::string reply = tessaro::testing::tableReply(static_cast<int>(state.range(0)));
    server->week = protocol::parseTable(reply.substr(0, reply.size() - 5), true, quiet).rows;
    menu->setActive(false);
    screen->setActive(true);
    server->ClassByHighScore();
    g.rt->runFrames(20);
    Vec2 at = widgetRect(*server->scroll, static_cast<float>(g.width), static_cast<float>(g.height)).center();
    bool turning = state.range(1) != 0;
    int notch = 0;
    uint64_t misses = g.renderer->texts().misses();
    const double allocs = test::allocationsPerIteration(state, [&] {
        if (turning) {
            float way = notch++ % 40 < 20 ? -1.f : 1.f;
            g.bot->push({g.rt->time().frameCount() + 1, InputEvent::Kind::Wheel, {}, 0, at, way});
        }
        g.rt->frame();
    });
    const bool shown = screen->activeInHierarchy();
    const size_t rows = server->drawnTable().size();
    screen->setActive(false);
    menu->setActive(true);
    if (!shown || rows != static_cast<size_t>(state.range(0)))
        return state.SkipWithError("the table screen closed, or does not hold the rows given");
    state.counters["allocs_per_frame"] = allocs;
    state.counters["text_misses_per_frame"] =
        static_cast<double>(g.renderer->texts().misses() - misses) / static_cast<double>(state.iterations());
    state.counters["widgets"] = g.renderer->stats().widgets;
}
BENCHMARK(BM_WindowTableFrame)->Args({6, 0})->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

static void BM_WindowRunFrame(benchmark::State& state) {
    wholeFrames(state);
}
BENCHMARK(BM_WindowRunFrame)->Args({1280, 720, 1})->Args({3840, 2160, 1})->Unit(benchmark::kMillisecond);

// The runtime's frame alone in a run: physics, components, animation, the gui pass.
static void BM_WindowLogic(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    if (!g.startRun())
        return state.SkipWithError(kNoRun);
    g.draw = false;
    for (auto _ : state)
        g.rt->frame();
    g.draw = true;
    if (!g.stillRunning())
        state.SkipWithError(kNoRun);
}
BENCHMARK(BM_WindowLogic)->Unit(benchmark::kMicrosecond);

// Drawing one running frame at 1280x720: meshes, texts, particles and widgets, finished by GL. The
// fixed run stands still, so every run draws the very same picture.
static void BM_WindowDraw(benchmark::State& state) {
    if (!readyToDrawTheFixedFrame(state))
        return;
    WindowGame& g = game();
    Scene& scene = g.fixedScene();
    g.renderer->draw(scene, 1280, 720, 0.01f, 0); // this frame's texts into the cache
    const double allocs = test::allocationsPerIteration(state, [&] {
        g.renderer->draw(scene, 1280, 720, 0.01f, 0);
        glFinish();
    });
    if (g.renderer->stats().meshes == 0)
        return state.SkipWithError("the running frame drew no mesh");
    state.counters["allocs_per_draw"] = allocs;
    state.counters["meshes"] = g.renderer->stats().meshes;
    state.counters["mesh_draws"] = g.renderer->stats().meshDraws;
    state.counters["widgets"] = g.renderer->stats().widgets;
    state.counters["text_misses"] = static_cast<double>(g.renderer->texts().misses());
}
BENCHMARK(BM_WindowDraw)->Unit(benchmark::kMicrosecond);

// The reference alone.
static void BM_WindowDrawReducedDetailReference(benchmark::State& state) {
    if (!readyToDrawTheFixedFrame(state))
        return;
    ReducedDetailReference* ref = reference();
    if (!ref || ref->meshes() == 0) {
        state.SkipWithError("the reference could not be set up, or has no mesh to draw");
        return;
    }
    for (auto _ : state) {
        ref->draw(1280, 720);
        glFinish();
    }
    state.counters["meshes"] = static_cast<double>(ref->meshes());
}
BENCHMARK(BM_WindowDrawReducedDetailReference)->Unit(benchmark::kMicrosecond);

// Both in one run, interleaved: the game's draw over the reference, and the game's draw against the
// 10 ms frame budget.
static void BM_WindowDrawOverReference(benchmark::State& state) {
    if (!readyToDrawTheFixedFrame(state))
        return;
    WindowGame& g = game();
    Scene& scene = g.fixedScene();
    ReducedDetailReference* ref = reference();
    if (!ref || ref->meshes() == 0) {
        state.SkipWithError("the reference could not be set up, or has no mesh to draw");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double drawSeconds = 0, refSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        g.renderer->draw(scene, 1280, 720, 0.01f, 0);
        glFinish();
        auto t1 = Clock::now();
        ref->draw(1280, 720);
        glFinish();
        auto t2 = Clock::now();
        drawSeconds += std::chrono::duration<double>(t1 - t0).count();
        refSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The reference draws the meshes the game's renderer keeps after culling; the game drew them all.
    if (g.renderer->stats().meshes < static_cast<int>(ref->meshes()))
        return state.SkipWithError("the game drew fewer meshes than the reference");
    double n = static_cast<double>(state.iterations());
    state.counters["draw_ms"] = drawSeconds * 1e3 / n;
    state.counters["reference_ms"] = refSeconds * 1e3 / n;
    state.counters["draw_over_reference"] = drawSeconds / refSeconds;
    state.counters["budget_share"] = drawSeconds / n / 0.01;
}
BENCHMARK(BM_WindowDrawOverReference)->Unit(benchmark::kMillisecond)->Iterations(200);

// A whole running frame with drawing and swap at 1280x720, paced by the real clock: how far each
// frame's length strays from the 10 ms target.
static void BM_WindowPacing(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    if (!g.startRun())
        return state.SkipWithError(kNoRun);
    if (!g.resize(1280, 720)) {
        state.SkipWithError("the window could not take that size");
        return;
    }
    g.swap = false;
    sdl::RealClock clock;
    std::vector<double> lengths;
    lengths.reserve(4096);
    double last = -1;
    for (auto _ : state) {
        clock.beginFrame(100);
        double now = clock.now();
        if (last >= 0)
            lengths.push_back(now - last);
        last = now;
        g.rt->frame();
        g.window->swap();
    }
    g.swap = true;
    if (lengths.empty() || !g.stillRunning())
        return state.SkipWithError(lengths.empty() ? "no frame was paced" : kNoRun);
    double sum = 0, worst = 0, dev = 0;
    for (double l : lengths) {
        sum += l;
        worst = std::max(worst, std::fabs(l - 0.01));
        dev += (l - 0.01) * (l - 0.01);
    }
    std::sort(lengths.begin(), lengths.end());
    state.counters["mean_ms"] = sum / static_cast<double>(lengths.size()) * 1000;
    state.counters["jitter_rms_ms"] = std::sqrt(dev / static_cast<double>(lengths.size())) * 1000;
    state.counters["worst_ms_off"] = worst * 1000;
    state.counters["p99_ms"] = lengths[lengths.size() * 99 / 100] * 1000;
}
BENCHMARK(BM_WindowPacing)->Unit(benchmark::kMillisecond)->Iterations(500);

#else
static void BM_WindowUnavailable(benchmark::State& state) {
    std::fprintf(stderr, "window_frame: this build has no window back end (SDL2); nothing to measure\n");
    for (auto _ : state) {
    }
    state.SkipWithError("no window back end in this build");
}
BENCHMARK(BM_WindowUnavailable);
#endif
