/*
 * Turns the plain definitions into scene objects and their components. Widgets go through one
 * template that creates the object, adds the component and places it; panel, label, image, button
 * and toggle then add what is particular to their kind. wireByName fills a component's empty
 * references from objects and materials named like its fields, so it has to run after those are
 * made. The clip functions only build two-key animations; the caller attaches them to an Animator.
 */
#include "content/builders.hpp"

#include "foundations/names.hpp"

#include <algorithm>

namespace tessaro::content {

GameObject& block(Scene& s, const BlockDef& d) {
    GameObject& o = s.create(d.name, d.parent);
    o.setTag(d.tag);
    o.transform().setPosition(d.position);
    o.transform().setLocalScale(d.scale);
    // Without a material there is no renderer, but the collider below is still added: that makes
    // an invisible wall or trigger.
    if (d.material) {
        auto& r = o.addComponent<MeshRenderer>();
        r.material = d.material;
        r.shape = d.shape;
        r.castsShadow = d.castsShadow;
        r.receivesShadows = d.receivesShadows;
    }
    // The trigger flag counts only together with collider; alone it has no effect.
    if (d.collider) {
        auto& c = o.addComponent<BoxCollider>();
        c.isTrigger = d.trigger;
    }
    return o;
}

// The material is shared by name, so a second call with another colour recolours what already uses
// it.
Material& coloured(Scene& s, std::string_view name, Color colour) {
    Material& m = s.material(name);
    m.color = colour;
    return m;
}

namespace {
// A widget of kind W on an object of its own, placed and coloured as its definition says.
template <class W, class Def> W& widget(Scene& s, const Def& d) {
    auto& w = s.create(std::string(d.name), d.parent).template addComponent<W>();
    w.rect = d.pinned ? pinned(d.pinned->corner, d.pinned->inset, d.size)
                      : layout({.at = d.at, .offset = d.offset, .size = d.size, .pivot = d.pivot});
    // Set after the whole rect has been assigned above, which would otherwise wipe it.
    w.rect.portrait = d.portrait;
    w.color = d.color;
    return w;
}
} // namespace

GameObject& panel(Scene& s, const PanelDef& d) {
    return widget<Panel>(s, d).gameObject();
}

GameObject& screenPanel(Scene& s, GameObject* parent, std::string_view name, Color background,
                        Vec2 portraitFrame) {
    GameObject& o = panel(s, {.parent = parent, .name = name, .size = {0, 0}, .color = background});
    RectLayout& r = o.getComponent<Panel>()->rect;
    // The panel was made with size 0, so its extent comes from this stretch alone.
    r.stretch = {1, 1};
    r.toEdges = true; // over a framed screen, the whole window still
    r.frame = {1920, 1080};
    // The same centre, zero size and full stretch as in landscape; only the frame is the caller's.
    r.portrait = {true, {0.5f, 0.5f}, {}, {0, 0}, {0.5f, 0.5f}, {1, 1}, portraitFrame};
    return o;
}

Text& label(Scene& s, const LabelDef& d) {
    Text& t = widget<Text>(s, d);
    t.text = d.text;
    t.fontSize = d.fontSize;
    t.bold = d.bold;
    return t;
}

Image& image(Scene& s, const ImageDef& d) {
    Image& i = widget<Image>(s, d);
    i.picture = d.picture;
    i.raycastTarget = d.raycastTarget;
    return i;
}

ScreenControls& controls(GameObject& screen, const ControlsDef& d) {
    auto& c = screen.addComponent<ScreenControls>();
    c.defaultButton = d.defaultButton;
    c.backButton = d.backButton;
    c.pauseButton = d.pauseButton;
    c.play = d.play;
    return c;
}

Button& button(Scene& s, const ButtonDef& d) {
    Button& b = widget<Button>(s, d);
    b.clickSound = names::clip::click;
    const std::string_view caption = d.caption;
    if (!caption.empty()) {
        // The caption's box keeps clear of the button's rounded ends, and its size lets it fit the box
        // unshrunk: bold capitals run up to 0.8 em wide (W, M, O), about 0.76 in a word, a space 0.35.
        float box = d.size.x * 0.86f;
        auto spaces = static_cast<float>(std::count(caption.begin(), caption.end(), ' '));
        // For "COLLECT" on a 380 x 100 button: the box is 326.8 wide, 7 letters make 5.6 em, so 58
        // px would fit; 60% of the height allows 60, and the cap of 40 wins. The caption is not
        // empty here, so ems is above zero.
        float ems = 0.8f * (static_cast<float>(caption.size()) - spaces) + 0.35f * spaces;
        int fit = static_cast<int>(box / ems);
        int px = std::min({40, fit, static_cast<int>(d.size.y * 0.6f)});
        label(s, {.parent = &b.gameObject(),
                  .name = std::string(d.name) + " caption",
                  .text = caption,
                  .size = {box, d.size.y},
                  .fontSize = px,
                  .color = Color::rgb8(30, 30, 40),
                  .bold = true});
    }
    return b;
}

Toggle& toggle(Scene& s, const ToggleDef& d) {
    Toggle& t = widget<Toggle>(s, d);
    t.clickSound = names::clip::click;
    return t;
}

namespace {
class ByName : public References {
  public:
    explicit ByName(Scene& s) : scene_(s) {}
    int filled = 0;

  private:
    // The returned pointer is what the field refers to afterwards, so returning target leaves it
    // unchanged.
    void* visit(void* target, const Field& field) override {
        // References already set by hand win over the name lookup, and list elements, which have
        // an index, are left alone.
        if (target || field.index >= 0)
            return target;
        void* found = nullptr;
        if (field.kind == Kind::Material) {
            found = scene_.findMaterial(field.name);
        } else if (GameObject* o = scene_.findAny(field.name)) {
            // The result is untyped, so each branch has to yield a pointer of the field's own
            // type. For a component, asFieldType gives null when the type does not match, and the
            // first match ends the search.
            if (field.kind == Kind::Object)
                found = o;
            else if (field.kind == Kind::Transform)
                found = &o->transform();
            else
                for (auto& c : o->components())
                    if ((found = field.asFieldType(c.get())))
                        break;
        }
        filled += found != nullptr;
        // Target is null by now, so a failed lookup leaves the reference null and uncounted.
        return found ? found : target;
    }
    Scene& scene_;
};
} // namespace

int wireByName(Scene& s, Component& c) {
    ByName wiring(s);
    c.references(wiring);
    return wiring.filled;
}

// The tracks keep the target's pointer, so the object has to outlive the use of the clip.
AnimClip moveClip(GameObject* target, Vec3 fromPos, Vec3 toPos, Vec3 fromEuler, Vec3 toEuler, float seconds) {
    AnimClip c;
    c.length = seconds;
    c.tracks.push_back({target, AnimProperty::LocalPosition, {{0, fromPos}, {seconds, toPos}}});
    c.tracks.push_back({target, AnimProperty::LocalEuler, {{0, fromEuler}, {seconds, toEuler}}});
    return c;
}

AnimClip slideClip(GameObject* target, Vec2 from, Vec2 to, float alphaFrom, float alphaTo, float seconds) {
    AnimClip c;
    c.length = seconds;
    c.tracks.push_back(
        {target, AnimProperty::WidgetOffset, {{0, {from.x, from.y, 0}}, {seconds, {to.x, to.y, 0}}}});
    // Keys are three numbers wide: the offset uses x and y, the alpha only x, and the rest is
    // zero.
    c.tracks.push_back(
        {target, AnimProperty::WidgetAlpha, {{0, {alphaFrom, 0, 0}}, {seconds, {alphaTo, 0, 0}}}});
    return c;
}

} // namespace tessaro::content
