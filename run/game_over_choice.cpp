#include "run/game_over_choice.hpp"

#include <cmath>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over.hpp"

namespace tessaro {

namespace {
int wholeSecondsLeft(double left) {
    return left > 0 ? static_cast<int>(std::ceil(left - 1e-6)) : 0;
}
} // namespace

void GameOverChoice::references(References& r) {
    r(TESSARO_REF(highScore));
    r(TESSARO_REF(Rewind));
    r(TESSARO_REF(video), Need::Optional);       // no revive: the offer ends with its countdown
    r(TESSARO_REF(reviveOffer), Need::Optional); // no revive shown
    r(TESSARO_REF(revive), Need::Optional);
    r(TESSARO_REF(skip), Need::Optional); // the offer is only ended by its countdown or a choice
    r(TESSARO_REF(playAgainButton));
    r(TESSARO_REF(menuButton));
    r(TESSARO_REF(line), Need::Optional); // nothing said
    r(TESSARO_REF(controls), Need::Optional);
}

void GameOverChoice::awake() {
    if (playAgainButton)
        playAgainButton->onClick.add([this] { playAgain(); });
    if (menuButton)
        menuButton->onClick.add([this] { toMenu(); });
    if (skip)
        skip->onClick.add([this] {
            if (highScore)
                highScore->StopRestarting();
            offerOver();
        });
}

void GameOverChoice::onEnable() {
    choosing_ = false;
    shown_ = -2;
}

bool GameOverChoice::leaving() const {
    return Rewind && Rewind->restarting();
}

bool GameOverChoice::offerStanding() const {
    if (video && video->watching())
        return true;
    bool reviveShown = revive && revive->gameObject().activeInHierarchy();
    return reviveShown && highScore && highScore->couroutine != 0;
}

void GameOverChoice::offerOver() {
    if (choosing_)
        return;
    choosing_ = true;
    choiceStart_ = runtime().time().timePrecise();
    show();
}

// A choice made while the screen's figures are still being banked waits for them in the restart; either
// way the first choice holds.
void GameOverChoice::playAgain() {
    if (highScore)
        highScore->StopRestarting();
    if (Rewind)
        Rewind->playAgain();
    show();
}

void GameOverChoice::toMenu() {
    if (highScore)
        highScore->StopRestarting();
    if (Rewind)
        Rewind->restart();
    show();
}

void GameOverChoice::update() {
    // A video that ended without a revive, or a countdown stopped by a control, ends the offer too.
    if (!choosing_ && !leaving() && !offerStanding())
        offerOver();
    if (choosing_ && !leaving() &&
        runtime().time().timePrecise() - choiceStart_ >= static_cast<double>(kChoiceSeconds))
        toMenu();
    show();
}

// The confirm key presses what the screen stands for now, and the line says what comes.
void GameOverChoice::show() {
    if (choosing_ || leaving()) {
        // The revive is no longer offered (its button would do nothing now), nor the offer's end.
        setActive(reviveOffer, false);
        if (skip)
            skip->gameObject().setActive(false);
    }
    if (controls) {
        bool reviveFirst = !choosing_ && !leaving() && revive && revive->gameObject().activeInHierarchy();
        controls->defaultButton = reviveFirst ? revive : playAgainButton;
        controls->backButton = menuButton;
    }
    if (!line)
        return;
    int state = -2;
    if (leaving())
        state = -1;
    else if (choosing_)
        state = wholeSecondsLeft(kChoiceSeconds - (runtime().time().timePrecise() - choiceStart_));
    else if (highScore && highScore->couroutine != 0)
        state = 100 + wholeSecondsLeft(highScore->countdownLeft());
    if (state == shown_)
        return;
    shown_ = state;
    if (state == -1)
        line->text = Rewind && Rewind->playingAgain() ? "Here comes the next run" : "Back to the menu";
    else if (state >= 100)
        setNumber(line, state - 100, "Revive offer: ", " s left");
    else if (state >= 0)
        setNumber(line, state, "Back to the menu in ", " s");
    else
        line->text.clear(); // a video plays over the screen
}

} // namespace tessaro
