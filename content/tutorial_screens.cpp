#include "content/tutorial_screens.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"
#include "run/tutoriel.hpp"

namespace tessaro::content {

namespace {

constexpr float kGoRightHintX = 425; // in the first stretch, between two rows of obstacles (every 50)

// ---------------------------------------------------------------- the keys the prompts name

// "D or →": at most two of them, which is what a line of a panel has room for.
std::string either(const std::vector<std::string>& captions) {
    std::string s;
    for (size_t i = 0; i < captions.size() && i < 2; ++i)
        s += (i ? " or " : "") + captions[i];
    return s;
}

// "Q / D or ← / →", "D-PAD ← / → or STICK ← / →": the steering keys in pairs, a word they share said once.
std::string steeringPairs(const KeyBindings& b, bool pad) {
    std::vector<std::string> left = keyCaptions(b, names::input::SteerLeft, pad),
                             right = keyCaptions(b, names::input::SteerRight, pad);
    std::string s;
    for (size_t i = 0; i < left.size() && i < right.size() && i < 2; ++i) {
        const std::string &l = left[i], &r = right[i];
        size_t cut = l.rfind(' ');
        std::string pair = cut != std::string::npos && r.compare(0, cut + 1, l, 0, cut + 1) == 0
                               ? l + " / " + r.substr(cut + 1)
                               : l + " / " + r;
        s += (i ? " or " : "") + pair;
    }
    return s;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The prompts for a player of the keys and of a gamepad, from the keys keys.conf binds (a control
// without keys of that device leaves its prompt for a finger).
struct Prompts {
    std::string finger, right, left, avoid, goRight, confirm;
    std::string swipesOnly; // the steering question: the keys steer as they say, whatever is chosen
};

Prompts promptsFor(const KeyBindings& b, bool pad) {
    Prompts p;
    std::vector<std::string> finger = keyCaptions(b, control::Finger, pad);
    if (finger.empty())
        finger = keyCaptions(b, control::Confirm, pad);
    if (!finger.empty())
        p.finger = "PRESS " + finger.front() + " (THE FINGER ON THE SCREEN)";
    std::string right = either(keyCaptions(b, names::input::SteerRight, pad)),
                left = either(keyCaptions(b, names::input::SteerLeft, pad));
    if (!right.empty())
        p.swipesOnly = "For swipes only: " + right + " always goes right";
    if (!right.empty())
        p.right = "press " + right + " to go to the right";
    if (!left.empty())
        p.left = "press " + left + " to go to the left";
    if (std::string both = steeringPairs(b, pad); !both.empty())
        p.avoid = upper("press " + both + "\nto get around the obstacle");
    if (!right.empty())
        p.goRight = upper("press " + right + " to go right");
    if (std::vector<std::string> confirm = keyCaptions(b, control::Confirm, pad); !confirm.empty())
        p.confirm = confirm.front();
    return p;
}

struct Texts {
    Prompts keys, pad;
};

// The label names the keys or the pad's buttons to a player of them (its own text is a finger's).
void namesTheControls(Text& label, const std::string& keys, const std::string& pad) {
    auto& d = label.gameObject().addComponent<DeviceText>();
    d.label = &label;
    d.keys = keys;
    d.pad = pad;
}

// A button whose caption says, to a player of the keys or a pad, which of them presses it.
void captionNamesConfirm(Scene& s, Button& b, const std::string& caption, const Texts& texts) {
    Text* t = named<Text>(s, b.gameObject().name() + " caption");
    if (!t)
        return;
    auto with = [&](const std::string& key) {
        return key.empty() ? std::string() : caption + " (" + key + ")";
    };
    namesTheControls(*t, with(texts.keys.confirm), with(texts.pad.confirm));
}

// ---------------------------------------------------------------- panels

// A panel over the run, in the upper half, with a message at its top. A band is a message alone (of one
// or two lines); a high one keeps clear of the track just ahead of the cube (where the obstacle to get
// around stands).
enum class Card { Band, HighBand, Hint, Panel };

GameObject& card(Scene& s, GameObject& root, std::string_view name, std::string_view message, Text*& text,
                 Card kind) {
    const bool band = kind == Card::Band || kind == Card::HighBand;
    const Vec2 size{1300, band ? 150.f : (kind == Card::Hint ? 300.f : 440.f)};
    // A band keeps clear of the "GO!" of the start, which shows over the track for a while: under it
    // in a landscape window, over it in a portrait one.
    const float y = kind == Card::HighBand ? 0.78f : (kind == Card::Band ? 0.55f : 0.62f);
    const float portraitY = kind == Card::Band ? 0.72f : y;
    GameObject& c = panel(
        s, {.parent = &root,
            .name = name,
            .at = {0.5f, y},
            .size = size,
            .portrait = portraitShrunk({.at = {0.5f, portraitY}, .size = {1000, size.y * 1000 / 1300}}, size),
            .color = kDialog});
    const float textY = band ? 0.5f : 1 - 70 / size.y;
    text = &label(s, {.parent = &c,
                      .name = std::string(name) + " text",
                      .text = message,
                      .at = {0.5f, textY},
                      .size = {1240, band ? 140.f : 90.f},
                      .fontSize = 52,
                      .color = kSoft,
                      .bold = true});
    c.setActive(false);
    return c;
}

// The arrow under a card's message.
Image& arrow(Scene& s, GameObject& parent, std::string_view name, float halfTurns, float y) {
    auto& a = s.create(std::string(name), &parent).addComponent<Image>();
    a.rect = layout({.at = {0.5f, y}, .size = {220, 110}});
    a.picture = picture::ArrowLeft;
    a.color = kAccent;
    a.transform().setLocalEulerAngles({0, 0, 180.f * halfTurns});
    return a;
}

// The panel's way on, and under it the way out of the tutorial: one over the other, so the arrows that
// steer the held cube (left, right) never move the focus between them; Tab and up and down do.
Button& panelButtons(Scene& s, GameObject& panelObject, Tutoriel& tutorial, Deplacemennt& p, const char* name,
                     const char* caption, const Texts& texts) {
    Button& go = button(s, {.parent = &panelObject,
                            .name = name,
                            .caption = caption,
                            .at = {0.5f, 0.35f},
                            .size = {380, 86},
                            .color = kAccent});
    captionNamesConfirm(s, go, caption, texts);
    Button& skip = button(s, {.parent = &panelObject,
                              .name = std::string(names::object::TutoSkip) + " " + panelObject.name(),
                              .caption = "SKIP TUTORIAL",
                              .at = {0.5f, 0.11f},
                              .size = {360, 70},
                              .color = kSoft});
    Tutoriel* t = &tutorial;
    skip.onClick.add([t] { t->SkipTuto(); });
    // Back and pause pause the run, as they do under every other hint; the pause screen can skip too.
    Button* pause = p.ButtonPause ? p.ButtonPause->getComponent<Button>() : nullptr;
    controls(panelObject, {.defaultButton = &go, .backButton = pause, .pauseButton = pause});
    return go;
}

// On the pause screen while the tutorial is ahead: skips it and resumes the run (with the countdown).
void pauseSkip(Scene& s, Tutoriel& t, Deplacemennt& p) {
    if (!p.Hud_Pause)
        return;
    // In the corner where the run's wallet shows, which the pause screen covers: clear of its own controls.
    Button& b = button(s, {.parent = p.Hud_Pause,
                           .name = std::string(names::object::TutoSkip) + " " + p.Hud_Pause->name(),
                           .caption = "SKIP TUTORIAL",
                           .size = {380, 90},
                           .pinned = Pin{{1, 1}, {46, 36}},
                           .color = kSoft});
    Button* resume = p.resumeButton;
    b.onClick.add([tp = &t, resume] {
        tp->SkipTuto();
        if (resume)
            resume->click();
    });
    b.gameObject().setActive(false);
    t.pauseSkip = &b.gameObject();
}

// The screen that asks, once, which way the steering goes; it comes back to the menu.
void buildDirectionScreen(Scene& s, GameObject& root, Tutoriel& tutorial, const Texts& texts) {
    using namespace names::object;
    // In a portrait window a column: the two choices one above the other.
    GameObject& screen = screenPanel(s, &root, HUD_CHooseMode, kDialog, kColumn);
    tutorial.HUD_CHooseMode = &screen;
    label(s, {.parent = &screen,
              .name = "Choose mode title",
              .text = "HOW DO YOU STEER?",
              .at = {0.5f, 0.78f},
              .size = {1400, 130},
              .portrait = portraitAt({.at = {0.5f, 0.7f}, .size = {1000, 130}}),
              .fontSize = 90,
              .color = kSoft,
              .bold = true});
    Text& hint = label(s, {.parent = &screen,
                           .name = "Choose mode hint",
                           .text = "You can change it later in the settings.",
                           .at = {0.5f, 0.66f},
                           .size = {1400, 70},
                           .portrait = portraitAt({.at = {0.5f, 0.64f}, .size = {1000, 70}}),
                           .fontSize = 40,
                           .color = kSoft});
    // The choice turns swipes only: to a player of the keys or a pad it says so, naming the keys.
    namesTheControls(hint, texts.keys.swipesOnly, texts.pad.swipesOnly);
    struct Choice {
        const char* name;
        const char* caption;
        const char* explanation;
        float x;
        int reverse;
    };
    for (Choice c : {Choice{SteerNormal, "NORMAL", "swipe right to go right", 0.3f, 1},
                     Choice{SteerInverted, "INVERTED", "swipe left to go right", 0.7f, 2}}) {
        const float row = c.reverse == 1 ? 0.52f : 0.34f; // in a portrait window's column
        Button& b = button(s, {.parent = &screen,
                               .name = c.name,
                               .caption = c.caption,
                               .at = {c.x, 0.42f},
                               .size = {480, 150},
                               .portrait = portraitAt({.at = {0.5f, row}, .size = {480, 150}}),
                               .color = c.reverse == 1 ? kAccent : kSoft});
        label(s, {.parent = &screen,
                  .name = std::string(c.name) + " explanation",
                  .text = c.explanation,
                  .at = {c.x, 0.3f},
                  .size = {600, 70},
                  .portrait = portraitAt({.at = {0.5f, row - 0.065f}, .size = {600, 70}}),
                  .fontSize = 40,
                  .color = kSoft});
        Tutoriel* t = &tutorial;
        int reverse = c.reverse;
        b.onClick.add([t, reverse] {
            t->ChangeReverse(reverse);
            t->closeDirectionScreen();
        });
        if (c.reverse == 1)
            controls(screen, {.defaultButton = &b});
    }
    screen.setActive(false);
}

} // namespace

Tutoriel& buildTutorial(Scene& s, GameObject& cube, Deplacemennt& p) {
    using namespace names::object;
    GameObject& root = *s.findAny(Canvas_Principale);
    auto& t = cube.addComponent<Tutoriel>();
    t.Player = &p;
    t.rb = p.rb;
    t.HUD_Principale = s.findAny(HUD_Principale);
    Texts texts{promptsFor(s.runtime().input().bindings(), false),
                promptsFor(s.runtime().input().bindings(), true)};
    buildDirectionScreen(s, root, t, texts);

    // Any touch takes this hint away (and shows the first panel): it has no button of its own. So does the
    // finger's key, confirm or a steering key.
    Text* text = nullptr;
    t.FingerOnscreen = &card(s, root, FingerOnscreen, "PUT YOUR FINGER ON THE SCREEN", text, Card::Band);
    namesTheControls(*text, texts.keys.finger, texts.pad.finger);
    // Without a direction yet the panels keep these texts and arrows: those of the inverted steering.
    t.Tuto1 =
        &card(s, root, Tuto1, "swipe with your finger left to go to the right", t.text_tuto1, Card::Panel);
    namesTheControls(*t.text_tuto1, texts.keys.right, texts.pad.right);
    t.image_tuto1 = &arrow(s, *t.Tuto1, "image_tuto1", 0, 0.6f);
    Button& next = panelButtons(s, *t.Tuto1, t, p, TutoNext, "NEXT", texts);
    next.onClick.add([tp = &t] { tp->Next(); });
    t.Tuto2 =
        &card(s, root, Tuto2, "swipe with your finger right to go to the left", t.text_tuto2, Card::Panel);
    namesTheControls(*t.text_tuto2, texts.keys.left, texts.pad.left);
    t.image_tuto2 = &arrow(s, *t.Tuto2, "image_tuto2", 1, 0.6f);
    Button& done = panelButtons(s, *t.Tuto2, t, p, TutoDone, "GOT IT", texts);
    done.onClick.add([tp = &t] { tp->FinTuto(); });
    t.AvoidObject = &card(s, root, AvoidObject, "SWIPE TO GET AROUND THE OBSTACLE", text, Card::HighBand);
    namesTheControls(*text, texts.keys.avoid, texts.pad.avoid);
    t.laneHalfWidth = kTrackHalfWidth - kCubeSize / 2 - kGuideEdgeMargin;
    t.guideClearance = kGuideClearance;
    t.guideSpeed = kGuideSpeed;
    pauseSkip(s, t, p);

    // The go-right hint: a volume across the track; the hint's copy shows on the in-game screen.
    GameObject& hint = card(s, root, GoRightHint, "SWIPE TO THE RIGHT", text, Card::Hint);
    namesTheControls(*text, texts.keys.goRight, texts.pad.goRight);
    arrow(s, hint, "Go right arrow", 1, 0.38f);
    GameObject& hints = s.create(TutorialHints);
    GameObject& volume = block(s, {.name = names::object::Gotoright,
                                   .position = {kGoRightHintX, 2, 0},
                                   .scale = {2, 6, 40},
                                   .trigger = true,
                                   .parent = &hints});
    auto& go = volume.addComponent<tessaro::Gotoright>();
    go.gotoRight = &hint;
    go.HUD_Principale = s.findAny(HUD_Basique);
    go.Player = &p;
    hints.setActive(false);
    t.hints = &hints;
    return t;
}

} // namespace tessaro::content
