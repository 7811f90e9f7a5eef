#pragma once
// Small definitions with defaults for building scene objects and widgets, so the scene reads as a
// description.
#include <optional>
#include <string>
#include <string_view>

#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::content {

struct BlockDef {
    std::string name;
    std::string tag = "Untagged";
    Vec3 position;
    Vec3 scale{1, 1, 1};
    Material* material = nullptr; // null: not drawn
    MeshShape shape = MeshShape::Cube;
    bool collider = true;
    bool trigger = false;
    GameObject* parent = nullptr;
    bool castsShadow = false; // see MeshRenderer
    bool receivesShadows = false;
};

GameObject& block(Scene& s, const BlockDef& d);

// The shared material of that name, with its colour set.
Material& coloured(Scene& s, std::string_view name, Color colour);

// A place in the parent's rectangle: `at` anchors it (0..1 of the parent), the offset moves its pivot from
// there, in reference pixels.
struct RectDef {
    Vec2 at{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{300, 80};
    Vec2 pivot{0.5f, 0.5f};
};

inline RectLayout layout(const RectDef& r) {
    RectLayout l;
    l.anchor = r.at;
    l.offset = r.offset;
    l.size = r.size;
    l.pivot = r.pivot;
    return l;
}

// Pinned to a corner (or an edge's middle) of the parent's whole rectangle, its frame aside: anchor and
// pivot both at `corner` ({0, 1}: top left), `inset` reference pixels in from it.
inline RectLayout pinned(Vec2 corner, Vec2 inset, Vec2 size) {
    RectLayout l;
    l.anchor = l.pivot = corner;
    l.offset = {corner.x < 0.5f ? inset.x : (corner.x > 0.5f ? -inset.x : 0),
                corner.y < 0.5f ? inset.y : (corner.y > 0.5f ? -inset.y : 0)};
    l.size = size;
    l.toEdges = true;
    return l;
}
// A widget's corner of the window (see pinned), in place of its anchor, offset and pivot.
struct Pin {
    Vec2 corner;
    Vec2 inset;
};

// The same placement in a portrait window (r.offset is added to the widget's own offset, which
// animations and scrolling move).
inline PortraitRect portraitAt(const RectDef& r) {
    return {true, r.at, r.offset, r.size, r.pivot, {}, {}};
}
// In a portrait window, at that place and size, its content (laid out for `designed`) shrunk to fit.
inline PortraitRect portraitShrunk(const RectDef& r, Vec2 designed) {
    return {true, r.at, r.offset, r.size, r.pivot, {}, designed};
}

// The widgets, each declared by named fields with defaults:
//   label(s, {.parent = &menu, .name = "Best", .text = "BEST", .at = {0.3f, 0.72f}, .size = {180, 60}});
// Every widget is placed by at, offset, size and pivot (see RectDef), or pinned to a corner of the window
// with its size; `portrait` is its place in a portrait window (none: the landscape one, fitted).
// Each definition spells the placement fields out: a designated initializer cannot name a base's members.
struct PanelDef {
    GameObject* parent = nullptr;
    std::string_view name;
    Vec2 at{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{300, 80};
    Vec2 pivot{0.5f, 0.5f};
    std::optional<Pin> pinned;
    PortraitRect portrait;
    Color color{0, 0, 0, 0}; // the background; clear: a plain frame for its children
};
struct LabelDef {
    GameObject* parent = nullptr;
    std::string_view name;
    std::string_view text;
    Vec2 at{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{300, 80};
    Vec2 pivot{0.5f, 0.5f};
    std::optional<Pin> pinned;
    PortraitRect portrait;
    int fontSize = 44;
    Color color = Color::white();
    bool bold = false;
};
struct ButtonDef {
    GameObject* parent = nullptr;
    std::string_view name;
    std::string_view caption; // sized to fit the button; empty: none
    Vec2 at{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{300, 80};
    Vec2 pivot{0.5f, 0.5f};
    std::optional<Pin> pinned;
    PortraitRect portrait;
    Color color = Color::white();
};
struct ToggleDef {
    GameObject* parent = nullptr;
    std::string_view name;
    Vec2 at{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{300, 80};
    Vec2 pivot{0.5f, 0.5f};
    std::optional<Pin> pinned;
    PortraitRect portrait;
    Color color = Color::white();
};
struct ImageDef {
    GameObject* parent = nullptr;
    std::string_view name;
    std::string_view picture; // empty: a plain rectangle
    Vec2 at{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{300, 80};
    Vec2 pivot{0.5f, 0.5f};
    std::optional<Pin> pinned;
    PortraitRect portrait;
    Color color = Color::white();
    bool raycastTarget = true; // takes presses (and keeps a swipe that starts on it from the run)
};

GameObject& panel(Scene& s, const PanelDef& d);
// A whole screen: its background fills the window whatever its shape, and its content is laid out in
// the 1920x1080 design frame fitted inside the window (in a portrait window, in `portraitFrame`: a
// screen whose content reads in a column of 1080 can take {1080, 1920}).
GameObject& screenPanel(Scene& s, GameObject* parent, std::string_view name, Color background = {0, 0, 0, 0},
                        Vec2 portraitFrame = {1920, 1080});
Text& label(Scene& s, const LabelDef& d);
Button& button(Scene& s, const ButtonDef& d);
Toggle& toggle(Scene& s, const ToggleDef& d);
Image& image(Scene& s, const ImageDef& d);

// A component of an object made earlier, found by the object's name (active or not). Null when there is
// none: the reference it fills stays unwired and the load check names it.
template <class T> T* named(Scene& s, std::string_view name) {
    GameObject* o = s.findAny(name);
    return o ? o->getComponent<T>() : nullptr;
}
// How a screen answers the keyboard and the gamepad (platform/ui/ui_navigation.hpp): confirm presses
// defaultButton unless the focus is elsewhere, back and pause press theirs; play marks the run's screen.
struct ControlsDef {
    Button* defaultButton = nullptr;
    Button* backButton = nullptr;
    Button* pauseButton = nullptr;
    bool play = false;
};
ScreenControls& controls(GameObject& screen, const ControlsDef& d);

// Wires by declared name: each single reference of the component still null is filled from the object
// named like the field (Scene::findAny): the object itself, its transform or its component of the field's
// type; a material reference from the shared material of that name. Returns how many were filled; what
// finds nothing stays null for the load check to name.
int wireByName(Scene& s, Component& c);

// A clip that moves a target's local position (and optionally Euler rotation) from one pose to another.
AnimClip moveClip(GameObject* target, Vec3 fromPos, Vec3 toPos, Vec3 fromEuler, Vec3 toEuler, float seconds);
// A clip that slides a widget's offset and fades it.
AnimClip slideClip(GameObject* target, Vec2 from, Vec2 to, float alphaFrom, float alphaTo, float seconds);

} // namespace tessaro::content
