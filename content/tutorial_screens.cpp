#include "content/tutorial_screens.hpp"

#include "content/builders.hpp"
#include "content/palette.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"
#include "run/tutoriel.hpp"

namespace tessaro::content {

namespace {

constexpr float kGoRightHintX = 425; // in the first stretch, between two rows of obstacles (every 50)

// A panel over the run, in the upper half, with a message. A band is a message alone, high up, clear of
// the track just ahead of the cube (where the obstacle to get around stands).
GameObject& card(Scene& s, GameObject& root, std::string_view name, std::string_view message, Text** text,
                 bool band = false) {
    const Vec2 size = band ? Vec2{1300, 130} : Vec2{1300, 330};
    const float y = band ? 0.78f : 0.62f;
    GameObject& c = panel(s, &root, name, {{0.5f, y}, {0, 0}, size}, kDialog);
    c.getComponent<Widget>()->rect.portrait =
        portraitShrunk({{0.5f, y}, {0, 0}, {1000, size.y * 1000 / 1300}}, size);
    Text& t = label(s, &c, std::string(name) + " text", message,
                    {{0.5f, band ? 0.5f : 0.78f}, {0, 0}, {1240, 90}}, 52, kSoft);
    t.bold = true;
    if (text)
        *text = &t;
    c.setActive(false);
    return c;
}

Image& arrow(Scene& s, GameObject& parent, std::string_view name, float halfTurns) {
    auto& a = s.create(std::string(name), &parent).addComponent<Image>();
    a.rect = layout({{0.5f, 0.47f}, {0, 0}, {220, 110}});
    a.picture = picture::ArrowLeft;
    a.color = kAccent;
    a.transform().setLocalEulerAngles({0, 0, 180.f * halfTurns});
    return a;
}

Button& skip(Scene& s, GameObject& panelObject, Tutoriel& tutorial) {
    Button& b = button(s, &panelObject, std::string(names::object::TutoSkip) + " " + panelObject.name(),
                       "SKIP TUTORIAL", {{0.86f, 0.12f}, {0, 0}, {300, 70}}, kSoft);
    Tutoriel* t = &tutorial;
    b.onClick.add([t] { t->SkipTuto(); });
    return b;
}

// The screen that asks, once, which way the steering goes; it comes back to the menu.
void buildDirectionScreen(Scene& s, GameObject& root, Tutoriel& tutorial) {
    using namespace names::object;
    // In a portrait window a column: the two choices one above the other.
    GameObject& screen = screenPanel(s, &root, HUD_CHooseMode, kDialog, {1080, 1920});
    tutorial.HUD_CHooseMode = &screen;
    Text& title = label(s, &screen, "Choose mode title", "HOW DO YOU STEER?",
                        {{0.5f, 0.78f}, {0, 0}, {1400, 130}}, 90, kSoft);
    title.bold = true;
    title.rect.portrait = portraitAt({{0.5f, 0.7f}, {0, 0}, {1000, 130}});
    label(s, &screen, "Choose mode hint", "You can change it later in the settings.",
          {{0.5f, 0.66f}, {0, 0}, {1400, 70}}, 40, kSoft)
        .rect.portrait = portraitAt({{0.5f, 0.64f}, {0, 0}, {1000, 70}});
    struct Choice {
        const char* name;
        const char* caption;
        const char* explanation;
        float x;
        int reverse;
    };
    for (Choice c : {Choice{SteerNormal, "NORMAL", "swipe right to go right", 0.3f, 1},
                     Choice{SteerInverted, "INVERTED", "swipe left to go right", 0.7f, 2}}) {
        Button& b = button(s, &screen, c.name, c.caption, {{c.x, 0.42f}, {0, 0}, {480, 150}},
                           c.reverse == 1 ? kAccent : kSoft);
        float row = c.reverse == 1 ? 0.52f : 0.34f;
        b.rect.portrait = portraitAt({{0.5f, row}, {0, 0}, {480, 150}});
        label(s, &screen, std::string(c.name) + " explanation", c.explanation,
              {{c.x, 0.3f}, {0, 0}, {600, 70}}, 40, kSoft)
            .rect.portrait = portraitAt({{0.5f, row - 0.065f}, {0, 0}, {600, 70}});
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
    buildDirectionScreen(s, root, t);

    // Any touch takes this hint away (and shows the first panel): it has no button of its own.
    t.FingerOnscreen = &card(s, root, FingerOnscreen, "PUT YOUR FINGER ON THE SCREEN", nullptr);
    // Without a direction yet the panels keep these texts and arrows: those of the inverted steering.
    t.Tuto1 = &card(s, root, Tuto1, "swipe with your finger left to go to the right", &t.text_tuto1);
    t.image_tuto1 = &arrow(s, *t.Tuto1, "image_tuto1", 0);
    Button& next = button(s, t.Tuto1, TutoNext, "NEXT", {{0.5f, 0.12f}, {0, 0}, {300, 80}}, kAccent);
    next.onClick.add([tp = &t] { tp->Next(); });
    controls(*t.Tuto1, {.defaultButton = &next});
    skip(s, *t.Tuto1, t);
    t.Tuto2 = &card(s, root, Tuto2, "swipe with your finger right to go to the left", &t.text_tuto2);
    t.image_tuto2 = &arrow(s, *t.Tuto2, "image_tuto2", 1);
    Button& done = button(s, t.Tuto2, TutoDone, "GOT IT", {{0.5f, 0.12f}, {0, 0}, {300, 80}}, kAccent);
    done.onClick.add([tp = &t] { tp->FinTuto(); });
    controls(*t.Tuto2, {.defaultButton = &done});
    skip(s, *t.Tuto2, t);
    t.AvoidObject = &card(s, root, AvoidObject, "SWIPE TO GET AROUND THE OBSTACLE", nullptr, true);

    // The go-right hint: a volume across the track; the hint's copy shows on the in-game screen.
    GameObject& hint = card(s, root, GoRightHint, "SWIPE TO THE RIGHT", nullptr);
    arrow(s, hint, "Go right arrow", 1);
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
