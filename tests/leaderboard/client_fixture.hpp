#pragma once
// The leaderboard client on a small scene of its own (the widgets it drives and nothing else), a memory
// store, a recording URL opener, and a network: the real one against a server on a loopback port, or a
// scripted one that can hold every reply back.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "leaderboard/connexion_server.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/headless/recording_url_opener.hpp"
#include "platform/posix/posix_net.hpp"
#include "platform/run_journal.hpp"
#include "platform/run_viewer.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/threads/thread_workers.hpp"
#include "platform/ui/widgets.hpp"
#include "tests/support/capture_log.hpp"

namespace tessaro::testing {

using namespace std::chrono_literals;

// A server played by the test. Each connection answers its last request: "v" with the version, "s" with
// the table, an upload with the id. While held, every receive waits (up to its own time-out); a slow
// server (trickle) sends one byte of its reply per pause. Connections are numbered from 0 as they open;
// one of them can be held alone, or answer a table of its own.
class ScriptedNetwork final : public Network {
  public:
    std::string version = "1.0";
    std::string table = "%null%%end%";
    std::string id = "17";
    bool refuse = false;
    bool marks = true;                      // it answers "t"; false: an older server, which closes on it
    std::string markedTable;                // its reply to "t" (empty: the table's rows, none verified)
    std::string proofReply = "verified-0-"; // to a proof ("p"); empty: it closes, as an older server
    std::string watchReply = "none-";       // to a WATCH ("w")
    std::chrono::milliseconds trickle{0};   // set before the connections open
    std::map<int, std::string> tableFor;    // by connection number, set before that connection opens
    std::map<int, std::string> idFor;       // the id reply, by connection number ("": closed without one)
    std::set<int> refuseConnections;        // connection numbers refused as if the server were down

    ResolveResult resolve(std::string_view) override { return {{NetAddress::loopbackV4()}, {}}; }
    ConnectResult connect(const NetAddress&, uint16_t, std::chrono::milliseconds) override {
        std::lock_guard lock(mutex_);
        ++connects_;
        if (refuse || refuseConnections.count(connects_ - 1))
            return {nullptr, "refused by the test"};
        return {std::make_unique<Conn>(*this, connects_ - 1), {}};
    }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void holdConnection(int n) {
        std::lock_guard lock(mutex_);
        heldConnections_.insert(n);
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
            heldConnections_.clear();
        }
        changed_.notify_all();
    }
    void releaseConnection(int n) {
        {
            std::lock_guard lock(mutex_);
            heldConnections_.erase(n);
        }
        changed_.notify_all();
    }
    // Waits until n receives are held back (bounded); true when they are.
    bool waitHeld(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return waiting_ >= n; });
    }
    // Back to a server that answers everything, its records emptied and its connections numbered anew.
    void clear() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
            heldConnections_.clear();
            refuse = false;
            id = "17";
            tableFor.clear();
            idFor.clear();
            refuseConnections.clear();
            connects_ = 0;
            requests_.clear();
        }
        changed_.notify_all();
    }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int connects() {
        std::lock_guard lock(mutex_);
        return connects_;
    }
    int uploads() { return count('z'); }
    int count(char kind) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& r : requests_)
            n += !r.empty() && r[0] == kind;
        return n;
    }

    // A table reply with a fifth field, "0", after each row's four.
    static std::string withMarks(const std::string& table) {
        size_t end = table.find("%end%");
        if (table.find("%null%") != std::string::npos || end == std::string::npos)
            return table;
        std::string out;
        int fields = 0;
        for (size_t at = 0; at < end;) {
            size_t dash = table.find('-', at);
            if (dash == std::string::npos || dash > end)
                dash = end;
            if (dash > at) {
                out += table.substr(at, dash - at) + "-";
                if (++fields % 4 == 0)
                    out += "0-";
            }
            at = dash + 1;
        }
        return out + "%end%";
    }

  private:
    class Conn final : public Connection {
      public:
        Conn(ScriptedNetwork& n, int number) : net_(n), number_(number) {}
        NetResult send(std::string_view data, std::chrono::milliseconds) override {
            std::lock_guard lock(net_.mutex_);
            net_.requests_.emplace_back(data);
            last_ = std::string(data);
            sent_ = 0;
            return {NetStatus::Ok, data.size(), 0};
        }
        NetResult receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override {
            std::unique_lock lock(net_.mutex_);
            ++net_.waiting_;
            net_.changed_.notify_all();
            bool free = net_.changed_.wait_for(
                lock, timeout, [&] { return !net_.held_ && !net_.heldConnections_.count(number_); });
            --net_.waiting_;
            if (!free)
                return {NetStatus::TimedOut, 0, 0};
            auto own = net_.tableFor.find(number_);
            const std::string& table = own != net_.tableFor.end() ? own->second : net_.table;
            auto ownId = net_.idFor.find(number_);
            const std::string& id = ownId != net_.idFor.end() ? ownId->second : net_.id;
            // "t": the same table with each row's mark, "0" (none verified); without marks, the
            // connection closes, as a server of the Parts' protocol closes on a request it does not know.
            const char kind = last_.empty() ? 0 : last_[0];
            std::string reply = last_ == "v"   ? net_.version
                                : last_ == "s" ? table
                                : last_ == "t" ? (!net_.marks                ? ""
                                                  : net_.markedTable.empty() ? withMarks(table)
                                                                             : net_.markedTable)
                                : kind == 'p'  ? net_.proofReply
                                : kind == 'w'  ? net_.watchReply
                                               : id;
            if (last_.empty() || sent_ >= reply.size())
                return {NetStatus::Closed, 0, 0};
            size_t n = std::min(capacity, reply.size() - sent_);
            if (net_.trickle.count() > 0) {
                lock.unlock();
                std::this_thread::sleep_for(std::min(net_.trickle, timeout));
                if (net_.trickle > timeout)
                    return {NetStatus::TimedOut, 0, 0};
                n = 1;
            }
            std::memcpy(buffer, reply.data() + sent_, n);
            sent_ += n;
            return {NetStatus::Ok, n, 0};
        }
        void close() override {}

      private:
        ScriptedNetwork& net_;
        int number_;
        std::string last_;
        size_t sent_ = 0; // of the reply to last_
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::set<int> heldConnections_;
    int waiting_ = 0;
    int connects_ = 0;
    std::vector<std::string> requests_;
};

// The widgets the client drives, by the names the scene content gives them.
inline void buildClientScene(Scene& s) {
    GameObject& canvas = s.create("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& basique = s.create("Basique", &canvas);
    GameObject& pseudo = s.create(names::object::Pseudo, &canvas);
    GameObject& field = s.create(names::object::newPseudo, &pseudo);
    auto& input = field.addComponent<InputField>();
    auto& filter = field.addComponent<inputFieldName>();
    filter.Name = &input;
    input.onValueChanged.add([&filter](std::string_view) { filter.ValueChange(); });
    GameObject& mustHave = s.create(names::object::MustHave, &pseudo);
    mustHave.addComponent<Text>(); // the prompt's line: what is wrong with the pseudo
    GameObject& classement = s.create(names::object::Classement, &canvas);
    GameObject& button = s.create("ButtonScoreBoard", &basique);
    GameObject& outdated = s.create("PanelLowerVersion", &canvas);
    Text& rank = s.create(names::object::MonClassement, &basique).addComponent<Text>();
    rank.text = "unchanged";
    pseudo.setActive(false);
    mustHave.setActive(false);
    classement.setActive(false);
    outdated.setActive(false);

    auto& c = s.create(names::object::Leaderboard).addComponent<ConnexionServer>();
    c.Basique = &basique;
    c.Pseudo = &pseudo;
    c.newPseudo = &input;
    c.MustHave = &mustHave;
    c.Classement = &classement;
    c.ButtonScoreBoard = &button;
    c.PanelLowerVersion = &outdated;
    c.MonClassement = &rank;
    // Short enough for a held server to time out inside a test.
    c.limits.connectTimeout = 2000ms;
    c.limits.receiveTimeout = 3000ms;
    c.limits.exchangeTimeout = 4000ms;
}

class ClientFixture : public ::testing::Test {
  protected:
    // Held replies go out now, so the workers (declared after the networks) end and join before the
    // networks go.
    ~ClientFixture() override { net.release(); }

    // Builds the runtime and loads the scene; set the saved preferences first.
    void load(Network* network, int port = 4444, std::string appVersion = "1.0") {
        capture.reset();
        rt.reset();
        Runtime::Services services;
        services.prefs = &prefs;
        services.urls = &urls;
        services.network = network;
        services.workers = &workers;
        services.settings.leaderboardHost = "127.0.0.1";
        services.settings.leaderboardPort = port;
        services.settings.appVersion = std::move(appVersion);
        services.journal = journal;
        services.viewer = viewer;
        rt = std::make_unique<Runtime>(services);
        capture = std::make_unique<test::CaptureLog>(rt->log());
        rt->registerScene("Client", [this](Scene& s) {
            buildClientScene(s);
            if (tweak)
                tweak(*client(s));
        });
        ASSERT_TRUE(rt->loadScene("Client"));
    }
    // Builds the runtime on the real "SampleScene" (with physics) and loads it; input may be null.
    void loadSampleScene(InputSource* input) {
        Runtime::Services services;
        services.prefs = &prefs;
        services.urls = &urls;
        services.input = input;
        services.network = &net;
        services.workers = &workers;
        services.physics = [] { return makeBulletPhysicsWorld(); };
        services.viewer = viewer;
        rt = std::make_unique<Runtime>(services);
        capture = std::make_unique<test::CaptureLog>(rt->log());
        content::registerScenes(*rt);
        ASSERT_TRUE(rt->loadScene(names::SampleScene));
    }
    void reload() {
        rt->loadSceneAsync("Client");
        rt->frame();
    }

    static ConnexionServer* client(Scene& s) {
        return s.find(names::object::Leaderboard)->getComponent<ConnexionServer>();
    }
    ConnexionServer& client() { return *client(rt->scene()); }
    GameObject& object(std::string_view name) {
        if (GameObject* o = rt->scene().findAny(name))
            return *o;
        throw std::runtime_error("no object " + std::string(name));
    }

    // Frames until the condition holds; while it does not, each frame leaves a worker a millisecond.
    // Only the frames with no worker running count against the limit: an exchange ends by its own
    // deadlines, so a slow machine (two cores under a sanitizer) gets the same frames after it as a
    // fast one. The second limit only ends a client that starts exchange after exchange for ever.
    bool runUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int idle = 0, busy = 0; idle < limit && busy < 100 * limit;) {
            if (done())
                return true;
            rt->frame();
            if (done())
                return true;
            std::this_thread::sleep_for(1ms);
            ++(workers.running() > 0 ? busy : idle);
        }
        return done();
    }
    // Frames until no worker runs and a frame step starts none (a stored id starts a refresh).
    bool settle() {
        for (int round = 0; round < 20; ++round) {
            if (!runUntil([this] { return workers.running() == 0; }))
                return false;
            rt->frame();
            if (workers.running() == 0) {
                rt->frame();
                return true;
            }
        }
        return false;
    }

    void givePlayer(std::string name, int games, int32_t id = -1) {
        if (!name.empty())
            prefs.setString(keys::Name, name);
        prefs.setInt(keys::nbrParties, games);
        prefs.setInt(keys::id, id);
    }

    ScriptedNetwork net;
    PosixNetwork posix;
    ThreadWorkers workers;
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    RecordingUrlOpener urls;
    std::function<void(ConnexionServer&)> tweak;
    RunJournal* journal = nullptr; // given to the runtime load() builds
    RunViewer* viewer = nullptr;   // and the one loadSampleScene() builds
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<test::CaptureLog> capture;
};

} // namespace tessaro::testing
