#pragma once
// The game runtime: services, the clock, the current scene and the frame loop.
//
// One frame, in order:
//   1. a pending scene reload is applied (the old scene is torn down, the new one built, its unwired
//      references reported, then loaded);
//   2. the clock gives the real frame length; game time advances by it times the time scale;
//   3. the input source fills this frame's touches and keys; keys that play gestures add their touches;
//   4. components that have not started yet start;
//   5. fixed steps, as many as accumulated game time allows: components' fixed step, one physics step of
//      the current fixed step length, then contact callbacks;
//   6. presses on widgets (the pointer, then the keyboard and gamepad on the current screen), the glide
//      of a scroll view, the frame step of every component, then timed sequences that are due;
//   7. animation, then the user-interface pass (gui) and the frame hook (drawing);
//   8. end-of-frame sequences, then removals of destroyed objects (the references declared into them
//      become null).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"
#include "platform/calendar.hpp"
#include "platform/data_directory.hpp"
#include "platform/input.hpp"
#include "platform/key_gestures.hpp"
#include "platform/notifications.hpp"
#include "platform/pictures.hpp"
#include "platform/preferences.hpp"
#include "platform/render.hpp"
#include "platform/review_service.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/screen_capture.hpp"
#include "platform/share_service.hpp"
#include "platform/time.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "platform/url_opener.hpp"
#include "platform/util/log.hpp"
#include "platform/util/random.hpp"

namespace tessaro {

class PhysicsWorld;
// The stand-ins that replace the services not given (platform/headless/).
class MemoryPreferencesStorage;
class RecordingAudio;
class RecordingUrlOpener;
class FixedCalendar;
class RecordingNotifications;
class RecordingReviewService;
class RecordingShareService;
class MemoryDataDirectory;
class RewardedVideoService;
class RunJournal;
class RunViewer;
class Network;
class Workers;
class KeyBindings;

using SceneBuilder = std::function<void(Scene&)>;

// What a scene takes over from the scenes before it in the same run: the clocks, the random draws' state,
// the keys the input has met (held or not), the screen and the pointer, and how the player plays (keys or
// pointer, a key's finger or taps under way). A replay of one scene starts from it.
struct CarriedState {
    double gameTime = 0, fixedTime = 0, realTime = 0, fixedAccumulator = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, smoothDeltaTime = 0, timeScale = 1, fixedDeltaTime = 0.02f;
    int targetFrameRate = 100;
    int64_t frameCount = 0, fixedStepCount = 0;
    uint64_t seed = 1, random[2] = {};
    std::vector<Input::KnownKey> keys;
    int screenWidth = 1920, screenHeight = 1080;
    Vec2 mouse;
    bool pointerOver = false;
    bool keysInUse = false;
    KeyGestures::State gestures;
    std::string handover; // what the scene before told it (handOver)
};
using PhysicsFactory = std::function<std::unique_ptr<PhysicsWorld>()>;

class Runtime {
  public:
    // Services not given are replaced by quiet defaults (memory store, recording audio, no physics...).
    struct Services {
        Log* log = nullptr;
        Preferences* prefs = nullptr;
        Clock* clock = nullptr;
        InputSource* input = nullptr;
        AudioDevice* audio = nullptr;
        UrlOpener* urls = nullptr;
        RewardedVideoService* video = nullptr;
        Network* network = nullptr;
        // Worker threads for blocking work; none: the leaderboard stays offline. Owned by the caller, who
        // keeps it (and the network its jobs use) beyond the runtime.
        Workers* workers = nullptr;
        Calendar* calendar = nullptr;
        const KeyBindings* keys = nullptr; // the controls' keys (default: KeyBindings::defaults())
        LocalNotifications* notifications = nullptr;
        ReviewService* review = nullptr; // the store's in-app review
        ShareService* share = nullptr;   // the share sheet
        ScreenReader* screen = nullptr;  // none: no screen to read (headless)
        DataDirectory* files = nullptr;  // the writable data folder (default: in memory)
        RunJournal* journal = nullptr;   // what outside exchanges brought (none: nothing kept)
        RunViewer* viewer = nullptr;     // plays another player's run (none: nothing to watch on)
        PhysicsFactory physics;
        AppSettings settings;
        uint64_t seed = 1;
    };

    explicit Runtime(Services services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void registerScene(const std::string& name, SceneBuilder builder);
    // Builds and loads the scene now (start-up).
    bool loadScene(const std::string& name);
    // Replaces the current scene at the next frame boundary.
    void loadSceneAsync(const std::string& name);
    bool reloadPending() const { return !pendingScene_.empty(); }
    // What a scene tells the next one it loads, in memory only (never saved: a game closed meanwhile
    // starts without it): set before the load, read by the next scene's components through handover(),
    // and gone when the scene after that loads. Empty: nothing.
    void handOver(std::string_view note) { nextHandover_.assign(note); }
    const std::string& handover() const { return handover_; }

    void frame();
    void setInputSource(InputSource* source) { services_.input = source; }
    void runFrames(int64_t count) {
        for (int64_t i = 0; i < count; ++i)
            frame();
    }

    // The application lost focus or was minimised (true), or came back (false). The store is flushed.
    void setSuspended(bool suspended);
    // The application is closing: flush the store.
    void shutdown();
    // The player asked to quit (the main menu's QUIT): the frame loop ends after this frame and shuts
    // down, as when the window is closed.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // What the scene being built takes over (from onSceneBuilding), and taking such a state up (a replay
    // of one scene, before its scene is loaded).
    CarriedState carriedState() const;
    void restoreCarriedState(const CarriedState& state);

    Scene& scene() { return *scene_; }
    bool hasScene() const { return scene_ != nullptr; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Log& log() { return *log_; }
    Preferences& prefs() { return *prefs_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    AudioDevice& audio() { return *audio_; }
    UrlOpener& urls() { return *urls_; }
    RewardedVideoService* video() { return video_; }
    Network* network() { return network_; }
    Workers* workers() { return workers_; }
    Calendar& calendar() { return *calendar_; }
    LocalNotifications& notifications() { return *notifications_; }
    ReviewService& review() { return *review_; }
    ShareService& share() { return *share_; }
    ScreenReader* screen() { return services_.screen; }
    DataDirectory& files() { return *files_; }
    RunJournal* journal() { return services_.journal; }
    RunViewer* viewer() { return services_.viewer; }
    Display& display() { return display_; }
    Pictures& pictures() { return pictures_; }
    const UiNavigation& navigation() const { return nav_; }
    const AppSettings& settings() const { return settings_; }

    int64_t sceneLoads() const { return sceneLoads_; }
    // Called after the gui pass of each frame (the window draws here; tools read the state).
    std::function<void()> onFrameDrawn;
    // Called right after a scene has been built and loaded.
    std::function<void(Scene&)> onSceneLoaded;
    // Called just before the current scene is torn down.
    std::function<void(Scene&)> onSceneUnloading;
    // Called when a scene is about to be built, the one before it gone (at start-up too): what it takes
    // over is as it will find it.
    std::function<void()> onSceneBuilding;
    // Called by setSuspended, before anything else.
    std::function<void(bool)> onSuspended;

    static constexpr int kMaxFixedStepsPerFrame = 8;

  private:
    void applyPendingScene();
    void buildScene(const std::string& name);

    Services services_;
    std::unique_ptr<Log> ownLog_;
    std::unique_ptr<MemoryPreferencesStorage> ownStorage_;
    std::unique_ptr<Preferences> ownPrefs_;
    std::unique_ptr<Clock> ownClock_;
    std::unique_ptr<RecordingAudio> ownAudio_;
    std::unique_ptr<RecordingUrlOpener> ownUrls_;
    std::unique_ptr<FixedCalendar> ownCalendar_;
    std::unique_ptr<RecordingNotifications> ownNotifications_;
    std::unique_ptr<RecordingReviewService> ownReview_;
    std::unique_ptr<RecordingShareService> ownShare_;
    std::unique_ptr<MemoryDataDirectory> ownFiles_;
    Log* log_;
    Preferences* prefs_;
    Clock* clock_;
    AudioDevice* audio_;
    UrlOpener* urls_;
    RewardedVideoService* video_;
    Network* network_;
    Workers* workers_;
    Calendar* calendar_;
    LocalNotifications* notifications_;
    ReviewService* review_;
    ShareService* share_;
    DataDirectory* files_;
    AppSettings settings_;
    Time time_;
    Input input_;
    Random random_;
    Display display_;
    Pictures pictures_;
    UiPointer ui_;
    UiNavigation nav_;
    KeyGestures gestures_;
    std::map<std::string, SceneBuilder> scenes_;
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    std::string nextHandover_, handover_;
    int64_t sceneLoads_ = 0;
    bool quitRequested_ = false;
};

} // namespace tessaro
