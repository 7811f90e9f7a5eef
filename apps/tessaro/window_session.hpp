#pragma once
// What a window run holds beside its runtime: the window, its clocks and audio, the desktop's services,
// and the viewer that plays another player's run in it. Window builds only.
#ifdef TESSARO_HAS_WINDOW
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/desktop/url_review_service.hpp"
#include "platform/desktop/xdg_url_opener.hpp"
#include "platform/headless/simulated_clock.hpp"
#include "platform/run_viewer.hpp"
#include "platform/sdl/real_clock.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_sharing.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/time.hpp"

namespace tessaro::app {

// The game's WATCH hands its run here; the window's frame loop plays it once the frame is over.
class WindowViewer : public RunViewer {
  public:
    struct Request {
        std::string proof, whose;
    };
    void watch(std::string proof, std::string whose) override {
        pending_ = Request{std::move(proof), std::move(whose)};
    }
    std::optional<Request> take() { return std::exchange(pending_, std::nullopt); }

  private:
    std::optional<Request> pending_;
};

struct WindowSession {
    std::unique_ptr<sdl::Window> window;
    sdl::RealClock clock;
    SimulatedClock simulated; // --simulated-clock: one frame is one frame of game time, however long it takes
    std::unique_ptr<sdl::SdlAudio> audio;
    // The desktop's ways out of the game: the browser, the store's page for a rating, the clipboard.
    std::unique_ptr<XdgUrlOpener> urls;
    std::unique_ptr<UrlReviewService> review;
    sdl::ClipboardShare share;
    std::unique_ptr<sdl::WindowScreen> screen;
    std::filesystem::path placementFile; // where the window's place is kept between launches
    Log* log = nullptr;
    WindowViewer viewer;
};

} // namespace tessaro::app
#endif
