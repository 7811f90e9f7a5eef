/*
 * Runs the countdown as three timed sequences started together: two change the digit, one ends the
 * pause. Their ids are the shared state through which cancel stops them.
 */
#include "run/sortie_de_pause.hpp"

#include "run/deplacemennt.hpp"

namespace tessaro {

void sortieDePause::references(References& r) {
    r(TESSARO_REF(stopPause));
    r(TESSARO_REF(Basique));
    r(TESSARO_REF(Player));
}

void sortieDePause::decompte() {
    cancel(); // one countdown at a time: a second press restarts it instead of interleaving two
    if (stopPause)
        stopPause->setEnabled(true);
    // The waits run side by side, so each is measured from now: 1, 2 and 3 seconds.
    step_ = startSequence(showAfter(1.f, "2"));
    step2_ = startSequence(showAfter(2.f, "1"));
    end_ = startSequence(finishAfter(3.f));
    // Set after cancel, which empties the label.
    if (stopPause)
        stopPause->text = "3";
}

void sortieDePause::cancel() {
    for (SequenceId* id : {&step_, &step2_, &end_}) {
        stopSequence(*id);
        *id = 0;
    }
    if (stopPause) {
        stopPause->text.clear();
        stopPause->setEnabled(false);
    }
}

Sequence sortieDePause::showAfter(float seconds, const char* digit) {
    co_await WaitRealSeconds{seconds};
    if (stopPause)
        stopPause->text = digit;
}

Sequence sortieDePause::finishAfter(float seconds) {
    co_await WaitRealSeconds{seconds};
    // Cleared first, so that counting() is already false while the run resumes.
    step_ = step2_ = end_ = 0;
    if (Player)
        Player->Resume();
    if (Basique)
        Basique->setEnabled(true);
    if (stopPause) {
        stopPause->text.clear();
        stopPause->setEnabled(false);
    }
}

} // namespace tessaro
