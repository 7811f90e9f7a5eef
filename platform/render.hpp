#pragma once
// What the window draws, as data: shared materials, renderers, the camera, 3D texts, particle effects and
// the display settings. Headless runs keep the data; the window back end draws it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/material_properties.hpp"
#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

// A pattern the window draws on every face of a mesh in a second colour, so that same-shaped objects (the
// skins above all) tell apart at a glance. Drawn by our own shader code: no picture involved.
enum class SurfacePattern : uint8_t {
    Plain,
    Stripes,         // horizontal bands
    DiagonalStripes, // bands at 45 degrees
    Checker,
    Dots,
    Face,     // a smiling face on each side
    Stars,    // a five-pointed star per tile
    Grid,     // thin lines between tiles
    Waves,    // wavy bands
    Gradient, // from the colour at the bottom to the ink at the top
    Zigzag,   // chevron bands
    Bricks,   // a brick wall: the ink is the mortar
    Hearts,
    Speckles, // scattered dots of several sizes (a starry sky, sparks)
    Cross,    // a plus sign per tile
    Rings,    // concentric circles around each side's centre
    Rainbow,  // bands of every hue (the ink is not used)
    Diamond,  // a rhombus per tile
    Lock,     // a padlock: the locked block of the skin shop
    Sunburst, // rays from each side's centre
};

struct Surface {
    SurfacePattern pattern = SurfacePattern::Plain;
    Color ink = Color::white();
    float tiles = 1;         // pattern repeats across a side
    Color frame{0, 0, 0, 0}; // a border around each side when its alpha is above 0
    float shine = 0;         // strength of a light sweep that runs across the faces (0: none)
    float glow = 0;          // lifts the shading towards the full colour (0: shaded like the rest, 1: flat)
    // Anything to draw beyond the plain colour.
    bool drawn() const { return pattern != SurfacePattern::Plain || frame.a > 0 || shine > 0 || glow > 0; }
};

class Material {
  public:
    explicit Material(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    Color color;
    Surface surface;
    void setFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
    float getFloat(std::string_view property, float fallback = 0) const {
        auto it = floats_.find(property);
        return it == floats_.end() ? fallback : it->second;
    }
    void setColor(std::string_view property, Color c) { colors_[std::string(property)] = c; }
    Color getColor(std::string_view property) const {
        auto it = colors_.find(property);
        return it == colors_.end() ? color : it->second;
    }

  private:
    std::string name_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

enum class MeshShape { Cube, Sphere, Plane, Diamond };

class MeshRenderer : public ComponentOf<MeshRenderer> {
  public:
    static constexpr DrawKind kDrawKind = DrawKind::Mesh;
    Material* material = nullptr; // shared: changing it changes every renderer that uses it
    MeshShape shape = MeshShape::Cube;
    // A soft shadow on the receiver below (the window draws it; nothing else sees it): for the cube, the
    // obstacles and the gems. A receiver is an unrotated box or plane whose top takes the shadows.
    bool castsShadow = false;
    bool receivesShadows = false;
};

// The sky of a camera that was given none (the world as it was always built has it).
inline constexpr Color kDefaultSky = Color::rgb8(120, 190, 240);

class Camera : public ComponentOf<Camera> {
  public:
    static constexpr DrawKind kDrawKind = DrawKind::Camera;
    float fieldOfView = 60; // vertical, degrees, in a 16:9 or wider view (see viewFieldOfView)
    float nearPlane = 0.3f;
    float farPlane = 3000;
    Color backgroundColor = kDefaultSky;
    // Distance fog: what lies farther than fogStart fades into fogColor, gone at fogEnd. No colour: the
    // fog takes the background colour.
    std::optional<Color> fogColor;
    float fogStart = 140;
    float fogEnd = 1300;
};

// Pictures the window draws for an Image (Image::picture).
namespace picture {
inline constexpr char Gem[] = "gem";
inline constexpr char ArrowUp[] = "arrow up";
inline constexpr char ArrowDown[] = "arrow down";
inline constexpr char ArrowsUpDown[] = "arrows up and down";
inline constexpr char ArrowLeft[] = "arrow left"; // turned half a turn it points right
} // namespace picture

// A text placed in the 3D world, facing the camera (markers, the gem popup); a line break in its text
// starts a new line.
class TextMesh : public ComponentOf<TextMesh> {
  public:
    static constexpr DrawKind kDrawKind = DrawKind::Text3d;
    std::string text;
    Color color = Color::white();
    float characterSize = 1;
    // A ring of this colour round the letters, some 7 % of their height thick (none while
    // transparent, then a soft shadow): the text reads over any sky or ground.
    Color outline{0, 0, 0, 0};
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
  public:
    static constexpr DrawKind kDrawKind = DrawKind::Particles;
    Color color = Color::rgb8(255, 200, 60);
    float rate = 60; // particles per second
    float lifetime = 1.5f;
    float speed = 8;
    bool playOnEnable = true;
    bool playing() const { return playing_; }
    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    void onEnable() override {
        if (playOnEnable)
            playing_ = true;
    }
    void onDisable() override { playing_ = false; }

  private:
    bool playing_ = false;
};

// A half-line from a point along a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction;
};

// The vertical field of view the camera sees with on a screen of that width over height: its own on a
// 16:9 screen or a wider one, and on a narrower one (4:3, portrait) as wide a view as 16:9 gives, so
// the world shrinks with the screens' frames (RectLayout::frame) and nothing at the sides is lost.
float viewFieldOfView(const Camera& camera, float aspect);

// The ray from the camera through a point of the screen (pixels from its bottom-left corner, as touches
// are), for a screen of the given size; the same projection the window draws with.
Ray screenPointToRay(const Camera& camera, Vec2 screenPoint, float screenW, float screenH);
// Where a world point shows on that screen (pixels from the bottom-left corner); none when it lies behind
// the camera.
std::optional<Vec2> worldToScreenPoint(const Camera& camera, Vec3 world, float screenW, float screenH);

// Display settings the game writes; the window honours them.
struct Display {
    bool cursorVisible = true;
    bool keepScreenAwake = false;
};

} // namespace tessaro
