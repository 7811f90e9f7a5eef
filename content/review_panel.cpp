/*
 * Builds the review prompt as a hidden panel on the main canvas and wires its two answers. The
 * decision component and the review component sit on the canvas itself, while the title, text and
 * buttons hang under one veil object. Both answers run the same closing step, and only the rating
 * button calls the reviewer first.
 */
#include "content/review_panel.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "shell/feed_back.hpp"

namespace tessaro::content {

void buildReviewPanel(Scene& s) {
    using namespace names::object;
    // Dereferenced unchecked, so the main canvas must already be in the scene when this runs.
    GameObject& root = *s.findAny(Canvas_Principale);
    GameObject& veil = screenPanel(s, &root, HUD_FeedBack, kShade);
    GameObject& box =
        panel(s, {.parent = &veil, .name = "Feedback box", .size = {1200, 560}, .color = kDialog});
    label(s, {.parent = &box,
              .name = "Feedback title",
              .text = "ENJOYING TESSARO?",
              .at = {0.5f, 0.78f},
              .size = {1100, 120},
              .fontSize = 84,
              .color = kSoft,
              .bold = true});
    label(s, {.parent = &box,
              .name = "Feedback text",
              .text = "A few stars help the game a lot. It only takes a moment.",
              .at = {0.5f, 0.58f},
              .size = {1100, 70},
              .fontSize = 40,
              .color = kSoft});
    Button& rate = button(s, {.parent = &box,
                              .name = RateGame,
                              .caption = "RATE TESSARO",
                              .at = {0.5f, 0.34f},
                              .size = {480, 120},
                              .color = kAccent});
    Button& later = button(s, {.parent = &box,
                               .name = RateLater,
                               .caption = "NOT NOW",
                               .at = {0.5f, 0.12f},
                               .size = {300, 80},
                               .color = kSoft});
    controls(veil, {.defaultButton = &rate, .backButton = &later});
    // Hiding the veil hides the box, labels and buttons with it, as they are all its descendants.
    veil.setActive(false);

    // On the main canvas, which is always there: the decision is taken as the scene loads.
    auto& prompt = root.addComponent<feedBack>();
    // Looked up once here, so the menu has to be built before this panel; otherwise the pointer
    // stays null for good.
    prompt.HUD_Principale = s.findAny(HUD_Principale);
    prompt.HUD_FeedBack = &veil;
    prompt.buttonFinished = &later.gameObject();
    auto& reviewer = root.addComponent<inAppReviewGoogle>();
    reviewer.store = 0;
    // Either way the panel gives the menu back.
    GameObject* panelObject = &veil;
    GameObject* menu = prompt.HUD_Principale;
    // Captures the two pointers by value because both buttons keep a copy of this closure after
    // the function has returned.
    auto close = [panelObject, menu] {
        panelObject->setActive(false);
        // With no menu found, closing still hides the panel and shows nothing in its place.
        if (menu)
            menu->setActive(true);
    };
    rate.onClick.add([&reviewer, close] {
        reviewer.review();
        close();
    });
    later.onClick.add(close);
}

} // namespace tessaro::content
