/*
 * Builds the review prompt, hidden at first, over the main canvas, together with the component
 * that decides whether to show it. That component is given both the panel and the main menu. Both
 * buttons end in one shared closing step that hides the panel and brings the menu back; the rating
 * button asks the reviewer component for a review first.
 */
#include "content/review_panel.hpp"

#include "content/builders.hpp"
#include "content/palette.hpp"
#include "foundations/names.hpp"
#include "shell/feed_back.hpp"

namespace tessaro::content {

void buildReviewPanel(Scene& s) {
    using namespace names::object;
    // The canvas must exist by now, since the lookup's result is dereferenced at once.
    GameObject& root = *s.findAny(Canvas_Principale);
    GameObject& veil = screenPanel(s, &root, HUD_FeedBack, kShade);
    GameObject& box = panel(s, &veil, "Feedback box", {{0.5f, 0.5f}, {0, 0}, {1200, 560}}, kDialog);
    label(s, &box, "Feedback title", "ENJOYING TESSARO?", {{0.5f, 0.78f}, {0, 0}, {1100, 120}}, 84, kSoft)
        .bold = true;
    label(s, &box, "Feedback text", "A few stars help the game a lot. It only takes a moment.",
          {{0.5f, 0.58f}, {0, 0}, {1100, 70}}, 40, kSoft);
    Button& rate = button(s, &box, RateGame, "RATE TESSARO", {{0.5f, 0.34f}, {0, 0}, {480, 120}}, kAccent);
    Button& later = button(s, &box, RateLater, "NOT NOW", {{0.5f, 0.12f}, {0, 0}, {300, 80}}, kSoft);
    controls(veil, {.defaultButton = &rate, .backButton = &later});
    veil.setActive(false);

    // On the main canvas, which is always there: the decision is taken as the scene loads.
    auto& prompt = root.addComponent<feedBack>();
    prompt.HUD_Principale = s.findAny(HUD_Principale);
    prompt.HUD_FeedBack = &veil;
    prompt.buttonFinished = &later.gameObject();
    auto& reviewer = root.addComponent<inAppReviewGoogle>();
    reviewer.store = 0;
    // Either way the panel gives the menu back.
    GameObject* panelObject = &veil;
    GameObject* menu = prompt.HUD_Principale;
    // Holds copies of the two pointers, because it runs on a press, after this function has
    // returned. The menu pointer may be null.
    auto close = [panelObject, menu] {
        panelObject->setActive(false);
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
