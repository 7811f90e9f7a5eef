#pragma once
// Draws a scene with OpenGL 3.3: a sky from the horizon to the zenith, flat-shaded meshes from their
// transforms and shared materials under a sun and the sky's light with distance fog toward the horizon,
// soft shadows under the meshes that cast them, 3D texts facing the camera, particles as point sprites,
// then the canvases' widgets in scene order.
#include <GL/glcorearb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/gl_program_cache.hpp"
#include "platform/sdl/gl_world_look.hpp"
#include "platform/sdl/mesh_shapes.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/ui/screen_fades.hpp"
#include "platform/util/log.hpp"
#include "platform/util/math.hpp"

namespace tessaro {
class Scene;
class GameObject;
class Widget;
class Camera;
class MeshRenderer;
class Material;
class TextMesh;
class ParticleSystem;
class Canvas;
class ColorPicker;
class Text;
class Image;
class Toggle;
class Slider;
class Scrollbar;
class InputField;
struct ScreenRect;
struct ButtonLook;
enum class MeshShape;
} // namespace tessaro

namespace tessaro::sdl {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p, float* wOut = nullptr) const;
};
// Model matrix: scale, then rotation, then translation.
Mat4 modelMatrix(Vec3 position, Quat rotation, Vec3 scale);
// View of a camera that looks along its local +z with y up, as a GL eye space (looking down -z).
Mat4 viewMatrix(Vec3 position, Quat rotation);
Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);

// The colour with its opacity scaled by a.
inline Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}

// Compiles and links a program from its two shaders; 0 (and why in err) on failure.
GLuint link(const char* vertexShader, const char* fragmentShader, std::string* err);
// The blur's Gaussian pass (gl_blur.cpp).
GLuint linkBlurProgram(ProgramCache& programs, std::string* err);

struct DrawStats {
    int meshes = 0;
    int meshDraws = 0; // draw calls for them (instanced)
    int widgets = 0;
    int texts3d = 0;
    int particles = 0;
    int blurs = 0;           // widgets that blurred what is behind them (the menu's background)
    int blurRebuilds = 0;    // of those, the ones that made their blurred copy anew, whole
    int blurRepairs = 0;     // the ones that redid their kept copy only where the world behind changed
    bool worldDrawn = false; // the 3D world drawn into the window (not where a blur over all of it hid it)
    int shadows = 0;
};

// A widget as the widget pass drew it (screen pixels, bottom-left origin), what shows of it through the
// scroll views it is in; for a text, also the rasterised text's own rectangle as drawn (shrunk to fit).
struct DrawnWidget {
    const Widget* widget = nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    float textX = 0, textY = 0, textW = 0, textH = 0; // textH 0: no text drawn
};

class Renderer {
  public:
    // programDir: where its shader programs are kept between launches (empty: compiled at each init).
    explicit Renderer(Log& log, std::filesystem::path programDir = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool init(std::string* err);
    // Draws the scene into the current framebuffer of the given size. dt: game seconds of this frame
    // (particles move by it); realTime: seconds, for the caret's blink and the light sweeps on materials.
    void draw(Scene& scene, int width, int height, float dt, double realTime);
    // Draws only the scene's interface over what the framebuffer holds (a banner over another scene).
    void drawOverlay(Scene& scene, int width, int height, double realTime);
    const DrawStats& stats() const { return stats_; }
    const TextCache& texts() const { return texts_; }
    const ProgramCache& programs() const { return programs_; }
    // Each frame's drawn widgets go into that list (cleared at each draw; null: none are kept). For
    // tests: what the window really shows of the screens.
    void recordWidgets(std::vector<DrawnWidget>* into) { record_ = into; }
    // For tests: every blur copies the window's picture and blurs that, as a blur over part of the window
    // does; none draws the world straight into its small copy, none keeps its copy.
    void blurTheWindowsPicture(bool on) { blurTheWindow_ = on; }
    // For tests: the next blur makes its copy anew, whole (to compare a kept or repaired one with).
    void forgetBlurredCopy() { blur_.kept = false; }

  private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0; // indices
    };
    // One mesh per shape, the sphere once per level of detail.
    static constexpr int kMeshCount = 3 + kSphereDetailCount;
    static int meshSlot(MeshShape shape, int detail);
    // What a mesh instance carries to the shader, as it lies in the instance buffer.
    struct Instance {
        float model[16];
        float normal[9];
        Color color;
    };
    struct Staged {
        Instance instance;
        int mesh;
    };
    struct Particle {
        Vec3 position, velocity;
        float age = 0, life = 1;
    };
    struct Emitter {
        std::vector<Particle> particles;
        float carry = 0;
        uint64_t seenFrame = 0;
        uint32_t seed = 1;
    };
    struct ScissorBox {
        int x, y, w, h;
    };
    struct Box {
        float x = 0, y = 0, w = 0, h = 0;
    };
    // A rectangle of the blur's small copy, in its texels: [x0, x1) x [y0, y1).
    struct CopyRect {
        int x0, y0, x1, y1;
    };
    // A 3D text as staged: its quad in the window's pixels (bottom-left corner), its scale from the
    // rasterised size, its colour and its ring's faded with distance.
    struct TextQuad {
        float x, y, w, h, k, fade;
        Color color, outline;
        GLuint texture;
    };

    void collect(Scene& scene);
    void stageWorld(int width, int height, float dt, double realTime);
    // only: the part of the framebuffer to draw (null: all of it).
    void drawStagedWorld(int width, int height, const CopyRect* only = nullptr);
    void drawWorldNow(); // the staged world into the window, unless it is drawn already
    void stepParticles(float dt);
    void drawParticles(int height);
    void stageTexts3d(const Mat4& viewProj, int width, int height, Vec3 camPos, float fovY);
    void drawUi(int width, int height, double realTime);
    // lift: screen pixels a lifted or pushed button above moves the tree by; fade: the drawn opacity
    // factor of the screen it belongs to (ScreenFades).
    void drawWidgetTree(GameObject& o, int width, int height, double realTime, float lift, float fade);
    // Returns how far it moves its children (a button under the pointer rises, a held one sinks).
    float drawWidget(const Widget& w, int width, int height, double realTime, float lift, float fade);
    // The widget's rectangle as drawn (lifted, and pulsed by drawn about its centre), kept in the list of
    // drawn widgets when there is one; false where nothing of it shows (nothing big, outside its view).
    bool placeWidget(const Widget& w, int width, int height, float lift, ScreenRect& r, float& drawn);
    void drawFocusRing(const ScreenRect& r, float raised, float alpha);
    // Each kind of widget in its rectangle, of colour c (alpha: the widget's drawn opacity).
    void drawLabel(const Text& t, const ScreenRect& r, Color c, float drawn);
    void drawButton(const ScreenRect& r, const ButtonLook& look, float raised);
    void drawImage(const Image& img, const ScreenRect& r, Color c);
    void drawToggle(const Toggle& toggle, const ScreenRect& r, Color c, float alpha);
    void drawSlider(const Slider& slider, const ScreenRect& r, Color c, float alpha);
    void drawScrollbar(const Scrollbar& bar, const ScreenRect& r, Color c, float alpha);
    void drawInputField(const InputField& field, const ScreenRect& r, Color c, float alpha, double realTime);
    // A screen rectangle in pixels (bottom-left origin): solid or textured, optionally with round corners.
    void rect(float x, float y, float w, float h, Color c, float radius = 0, GLuint texture = 0, float u0 = 0,
              float v0 = 0, float u1 = 1, float v1 = 1);
    // stretch: the rasterised text drawn that much bigger; outline: a ring of that colour round the
    // letters, outlinePx screen pixels thick. Returns where the text went (0 high: nowhere).
    Box text(std::string_view s, float x, float y, float w, float h, int px, bool bold, int align, Color c,
             bool shrinkToFit = true, float stretch = 1, Color outline = {0, 0, 0, 0}, float outlinePx = 0);
    void textRing(float x, float y, float w, float h, Color ring, GLuint texture, float width);
    Mesh makeMesh(const MeshData& data);
    void pointInstances(size_t first); // the bound mesh's instance attributes start at that instance
    void drawInstances();
    // The texture of the picture an Image names (gl_pictures.cpp); 0: none, a plain rectangle.
    GLuint imageTexture(const Scene& scene, const std::string& name);
    void releasePictures();
    // The square of the picker's hue, its hue strip and the marks of its colour (gl_pictures.cpp).
    void drawColorPicker(const ColorPicker& picker, float x, float y, float w, float h, float alpha);
    void drawSurfaces();
    // The sky, the light and the shadows of the 3D world (gl_world_sky.cpp, gl_world_shadows.cpp).
    struct LitUniforms {
        GLint viewProj, lightDir, sun, skyLight, groundLight, camPos, fogColor, fog;
    };
    bool initWorldLook(std::string* err);
    void releaseWorldLook();
    void applyLight(const LitUniforms& u) const; // to the bound program
    void drawSky();
    void stageShadows(); // from the casters among renderers_, onto the receivers among them
    void drawShadows();
    // Blurs what is drawn so far inside the rectangle (screen pixels) by a widget material's strength;
    // unit: screen pixels per reference pixel (gl_blur.cpp).
    void blurBehind(float x, float y, float w, float h, float strength, float unit);
    // Where the world drawn small differs from the kept one, into blur_.damage (texels of a bw x bh copy,
    // widened by reach); false where that cannot be bounded (then the copy is redone whole).
    bool blurDamage(int bw, int bh, int reach);
    // What all of this frame's world shares (the sky, the view, the light, the counts of meshes and
    // shadows, the surfaces, the 3D texts), appended to worldKey_ while keying_: a kept blurred copy is
    // only repaired while its key stays the very same bytes.
    void key(const void* bytes, size_t size) {
        if (keying_)
            worldKey_.insert(worldKey_.end(), static_cast<const uint8_t*>(bytes),
                             static_cast<const uint8_t*>(bytes) + size);
    }
    template <class T> void key(const T& value) { key(&value, sizeof value); }

    TextCache texts_;
    ProgramCache programs_;
    std::string capitals_; // a label's text in capitals, drawn (its room kept from frame to frame)
    ScreenFades fades_;
    GLuint meshProgram_ = 0, surfaceProgram_ = 0, uiProgram_ = 0, pointProgram_ = 0;
    LitUniforms mu_{};
    // The program of the materials with a surface: the same light, and the surface's pattern.
    struct {
        LitUniforms lit;
        GLint pattern, ink, tiles, frame, shine, glow, time;
    } su_{};
    // This frame's view of the world, for the sky, the light and the shadows.
    struct WorldView {
        Mat4 view, viewProj;
        Vec3 camPos, right, up, forward; // right and up scaled to the view's half sizes at a depth of one
        float nearP = 0.3f, farP = 3000, tanX = 1, tanY = 1, fogStart = 140, fogEnd = 1300;
        WorldLook look;
    } world_;
    GLuint skyProgram_ = 0, skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    GLsizei skyCount_ = 0;
    struct {
        GLint right, up, forward, horizon, sky, zenith, skyAt, bottom;
    } ku_{};
    // One shadow as it lies in its instance buffer (see the shadow program's attributes).
    struct ShadowInstance {
        float centre[3];
        float axis[2];
        float shape[4]; // half sizes, softness, strength
        float round;
        float clip[4];
    };
    struct ShadowReceiver {
        float minX, minZ, maxX, maxZ, top;
    };
    GLuint shadowProgram_ = 0, shadowVao_ = 0, shadowVbo_ = 0;
    struct {
        GLint viewProj, camPos, fog, tint;
    } hu_{};
    std::vector<ShadowInstance> shadows_;
    std::vector<ShadowReceiver> receivers_;
    struct {
        GLint rect, screen, uv, color, radius, useTex, tex;
    } uu_{};
    struct {
        GLint view, proj, pointScale;
    } pu_{};
    Mesh meshes_[kMeshCount];
    GLuint instanceVbo_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0;
    GLuint pointVao_ = 0, pointVbo_ = 0;
    GLuint gemPicture_ = 0;
    GLuint arrowPictures_[3] = {}; // picture::ArrowUp, ArrowDown, ArrowsUpDown
    GLuint arrowLeftPicture_ = 0;
    struct RuntimePicture {
        GLuint texture = 0;
        uint64_t version = 0;
    };
    std::unordered_map<std::string, RuntimePicture> runtimePictures_;
    std::vector<uint8_t> flipped_;
    GLuint pickerSquare_ = 0, hueStrip_ = 0;
    float pickerSquareHue_ = -1; // the hue the square's texture shows
    // The blur's small copies (the picture behind, then it blurred) and its pass program. Where the blur
    // covers the world alone, both are kept with what they were drawn from: the world's key (what all of
    // it shares), its meshes, shadows and particles (compared one by one, to redo only where one moved),
    // the window's size and the blur's spacing and scale (any change: made anew, whole).
    struct Blur {
        GLuint program = 0;
        GLint source = -1, step = -1;
        GLuint fbo[2] = {}, tex[2] = {};
        GLuint depth = 0; // the first copy's, for a world drawn straight into it
        int w = 0, h = 0;
        bool kept = false; // tex[0] holds the world drawn small, tex[1] it blurred, from what follows
        std::vector<uint8_t> worldKey;
        std::vector<Staged> staged, surfaced;
        std::vector<ShadowInstance> shadows;
        std::vector<float> points; // the particles, as pointData_
        float time = 0;            // the light sweeps' clock
        int screenW = 0, screenH = 0, downscale = 0;
        float spacing = 0;
        std::vector<CopyRect> damage; // where the copy is redone this frame
    } blur_;
    std::vector<uint8_t> worldKey_;
    bool blurTheWindow_ = false;
    bool keying_ = false; // this frame's world is keyed (a blur was drawn last frame, or one is kept)
    bool blurredLastFrame_ = false;
    std::vector<float> pointData_;
    std::unordered_map<uint64_t, Emitter> emitters_;
    uint64_t frame_ = 0;
    int screenW_ = 1, screenH_ = 1;
    DrawStats stats_;

    // Gathered per frame (reused storage).
    Camera* camera_ = nullptr;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Staged> staged_;                    // visible meshes in scene order
    std::vector<Staged> surfacedStaged_;            // visible meshes whose material has a surface
    std::vector<const Material*> surfaceMaterials_; // their materials
    std::vector<Instance> instances_;               // the same, grouped as they are drawn
    std::vector<int> translucentMeshes_;
    std::vector<TextMesh*> texts3d_;
    std::vector<TextQuad> textQuads_;
    bool worldPending_ = false; // staged and not drawn yet
    Color stagedBackground_;
    Mat4 stagedProj_;
    float stagedFovY_ = 60, stagedTime_ = 0;
    std::vector<ParticleSystem*> systems_;
    std::vector<Canvas*> canvases_;
    std::vector<ScissorBox> scissors_;
    std::vector<DrawnWidget>* record_ = nullptr;
    bool ok_ = false;
};

} // namespace tessaro::sdl
