/*
 * Plays another player's proof in the already open window, at the pace it was recorded, with a
 * banner over it. watchRun parses the proof, then loops: it reads the window's events, steps a
 * ProofReplay when the next frame is due, and draws the replay's scene, then the banner's, before
 * swapping. Replay and banner each have their own Runtime, and the window's events go to a local
 * queue, so key presses made here reach neither the replay nor the game.
 */
#ifdef TESSARO_HAS_WINDOW
#include "apps/tessaro/window_watch.hpp"

#include <SDL.h>

#include "content/builders.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::app {

namespace {

constexpr double kEndShownSeconds = 4;      // the run's end stays on the screen this long
// With a frame due at 10.00 s, a replay reaching it at 10.40 drops the lost time and counts on
// from 10.40; one reaching it at 10.10 keeps its schedule and catches up by not waiting.
constexpr double kMostBehindSeconds = 0.25; // a replay this far behind its pace goes on from now

// "ESCAPE OR B": the keys and pad buttons the player's back control has.
std::string backKeys(const KeyBindings& keys) {
    // Keyboard captions come first, then the pad's: ESCAPE and B give "ESCAPE OR B OR A CLICK",
    // and no captions at all give "A CLICK".
    std::string out;
    for (bool pad : {false, true})
        for (const std::string& k : keyCaptions(keys, control::Back, pad)) {
            if (!out.empty())
                out += " OR ";
            out += k;
        }
    return out.empty() ? "A CLICK" : out + " OR A CLICK";
}

// The banner: a strip along the bottom (the run's score stays in sight), whose run it is and how to go back.
struct Banner {
    Runtime rt{Runtime::Services{}};
    // Both labels belong to the banner's scene; hint is kept so that watchRun can change its text
    // when the run ends.
    Text* title = nullptr;
    Text* hint = nullptr;
    Banner(const std::string& whose, const std::string& back) {
        // The builder captures the constructor's arguments by reference, so this scene must not be
        // loaded again after the constructor returns.
        rt.registerScene("Watch banner", [&](Scene& s) {
            GameObject& canvas = s.create("Watch banner canvas");
            canvas.addComponent<Canvas>();
            GameObject& strip = content::screenPanel(s, &canvas, "Watch banner", {0, 0, 0, 0});
            // The offset of 75 is half the height of 150, which rests the bar on the bottom edge.
            GameObject& bar = content::panel(s, {.parent = &strip,
                                                 .name = "Watch banner strip",
                                                 .at = {0.5f, 0},
                                                 .offset = {0, 75},
                                                 .size = {1920, 150},
                                                 .color = Color{0.08f, 0.09f, 0.14f, 0.82f}});
            title = &content::label(s, {.parent = &bar,
                                        .name = "Watch banner title",
                                        .text = "WATCHING " + leaderboard::plainText(whose) + "'S RUN",
                                        .at = {0.5f, 0.64f},
                                        .size = {1800, 70},
                                        .fontSize = 54,
                                        .color = Color::white(),
                                        .bold = true});
            title->capitals = true;
            hint = &content::label(s, {.parent = &bar,
                                       .name = "Watch banner hint",
                                       .text = back + ": BACK",
                                       .at = {0.5f, 0.24f},
                                       .size = {1800, 44},
                                       .fontSize = 32,
                                       .color = Color::rgb8(255, 210, 140)});
        });
        rt.loadScene("Watch banner");
    }
};

} // namespace

// A proof that does not parse returns with every flag false, before the game's held keys are
// released. Otherwise played is set, quit tells a closed window, and ended stays false when the
// player goes back before the run is over.
WatchEnd watchRun(sdl::Window& window, sdl::Renderer& renderer, sdl::WindowInput& input, EventInput& game,
                  int64_t gameFrame, std::string_view text, const std::string& whose, const KeyBindings& keys,
                  Log& log) {
    WatchEnd end;
    std::string reason;
    std::optional<Proof> proof = parseProof(text, reason, TESSARO_VERSION);
    if (!proof) {
        log.alert(LogLine() << "the run of " << leaderboard::plainText(whose)
                            << " cannot be played here: " << reason);
        return end;
    }
    end.played = true;
    log.info(LogLine() << "watching the run of " << leaderboard::plainText(whose) << " (" << proof->frames
                       << " frames, score " << proof->score << ")");
    // Nothing held in the game stays held while the window is the watch's.
    input.releaseAll(gameFrame + 1, game);

    // Declared before replay, which keeps a reference to it, so that it is destroyed after it.
    Log quiet; // the run's own lines are not the player's log's
    ProofReplay replay(*proof, quiet);
    const std::string back = backKeys(keys);
    Banner banner(whose, back);
    EventInput events;
    Input pressed;
    pressed.setBindings(&keys);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const uint64_t start = SDL_GetPerformanceCounter();
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency; };
    // Both are seconds since start: due adds up the recorded frame lengths, and endedAt is when
    // the replay finished.
    double due = 0, endedAt = -1;
    for (int64_t frame = 1;; ++frame) {
        input.pump(frame, events);
        // The last pass's presses are cleared before this pass's events go in, so one press is not
        // taken for two.
        pressed.clearFrameEvents();
        events.beginFrame(frame, pressed);
        sdl::WindowSignals signals = input.takeSignals();
        if (signals.quit) {
            end.quit = true;
            break;
        }
        bool tapped = false;
        for (int i = 0; i < pressed.touchCount(); ++i)
            tapped = tapped || pressed.getTouch(i).phase == TouchPhase::Began;
        // Tested on every pass, so the player can also leave while the end of the run is being
        // shown.
        if (pressed.getKeyDown(control::Back) || tapped)
            break;

        if (!replay.over()) {
            // At the pace the run was played: each frame when its real length is due.
            due += replay.nextFrameSeconds();
            if (now() > due + kMostBehindSeconds)
                due = now();
            // Sleeping stops within 2 ms of the due time because SDL_Delay may sleep longer than
            // asked. Window events wait until the next pass, so a long recorded frame delays the
            // back key too.
            while (now() + 0.002 < due)
                SDL_Delay(1);
            replay.step();
            // Reached once per run, as later passes take the else branch; that keeps endedAt fixed
            // and the result logged a single time.
            if (replay.over()) {
                endedAt = now();
                end.ended = true;
                end.result = replay.result();
                log.info(LogLine() << "the watched run ends with " << end.result.score << " after "
                                   << end.result.frames << " frames"
                                   << (end.result.ok ? ", as its proof says" : ": " + end.result.reason));
                banner.hint->text =
                    "THE RUN ENDS WITH " + std::to_string(end.result.score) + ". " + back + ": BACK";
            }
        } else {
            if (now() - endedAt > kEndShownSeconds)
                break;
            // The finished run is no longer stepped, but its last scene is still drawn, with a
            // short sleep to spare the processor.
            SDL_Delay(10);
        }
        int w = 0, h = 0;
        window.drawableSize(w, h);
        Runtime& rt = replay.runtime();
        renderer.draw(rt.scene(), w, h, rt.time().deltaTime(), rt.time().realTimePrecise());
        // The banner's runtime gets a frame on each pass, even once the replay has stopped, and is
        // drawn second so that it lies over the run.
        banner.rt.frame();
        renderer.drawOverlay(banner.rt.scene(), w, h, rt.time().realTimePrecise());
        window.swap();
    }
    // These releases go to the watch's own queue, which ends with this function; the game had its
    // releases before the watch began.
    input.releaseAll(0, events); // what was held for the watch goes with it
    log.info(end.quit ? "the window closed while a run was watched" : "back from the watched run");
    return end;
}

} // namespace tessaro::app
#endif
