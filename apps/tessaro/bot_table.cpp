// The bot on the leaderboard screen, after its games: it opens the screen from the RANKING entry, adds
// each --friend from the row's own button (found by typing the pseudo into the search, scrolled into
// view with the wheel), presses each --sort header, types the --search, and goes back to the menu. All
// of it touches, typing, backspace and wheel turns, so --record keeps it and --input replays it.
#include <algorithm>

#include "apps/tessaro/bot_input.hpp"
#include "apps/tessaro/options.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "leaderboard/connexion_server.hpp"
#include "leaderboard/new_player_score.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::app {

namespace {

// The RANKING entry shows once the server's table has arrived and ten games are played: the bot waits
// that long for it (and as long for any one step), then says why it gives up.
constexpr int64_t kTableWaitFrames = 3000;
constexpr int64_t kStepWaitFrames = 600;

// --sort N presses these, left to right.
constexpr const char* kHeaders[] = {names::object::SortNameAscending, names::object::SortNameDescending,
                                    names::object::SortBest, names::object::SortAverage,
                                    names::object::SortPoints};
static_assert(std::size(kHeaders) == kTableHeaders);

ConnexionServer* leaderboardOf(Scene& s) {
    GameObject* o = s.findAny(names::object::Leaderboard);
    return o ? o->getComponent<ConnexionServer>() : nullptr;
}

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.y >= outer.y && inner.y + inner.h <= outer.y + outer.h;
}

} // namespace

bool BotInput::tableWorkPending() const {
    bool asked = !config_.friends.empty() || !config_.sorts.empty() || config_.search;
    return asked && tableStage_ != TableStage::Done;
}

bool BotInput::holdsStartForTable() const {
    return tableWorkPending() && gamesDone_ >= config_.tableAfterGames;
}

void BotInput::endTableWork(int64_t frame) {
    (void)frame;
    tableStage_ = TableStage::Done;
    // A start held back for the table is pressed now, unless the games asked for are all played.
    bool gamesOver = config_.tableAfterGames > 0;
    startDeferred_ =
        !gamesOver && (config_.pressStartEachScene || (config_.pressStartOnce && !startPressed_));
}

// Focuses the search, clears it with backspace, types text; true while it gives the frame's input.
bool BotInput::typeSearch(int64_t frame, float w, float h, const std::string& text) {
    ConnexionServer* server = leaderboardOf(rt_.scene());
    InputField* field = server ? server->motClé : nullptr;
    if (!field || !widgetVisible(*field))
        return false;
    switch (tableStep_) {
    case 0: // a touch on the field: the typing and the backspaces go there
        tap(frame, widgetRect(*field, w, h).center());
        tableStep_ = 1;
        return true;
    case 1:
        if (!field->text().empty()) {
            push({frame, InputEvent::Kind::KeyDown, "backspace", 0, {}});
            push({frame + 1, InputEvent::Kind::KeyUp, "backspace", 0, {}});
            busyUntil_ = frame + 2;
            return true;
        }
        tableStep_ = 2;
        [[fallthrough]];
    case 2:
        if (!text.empty()) {
            push({frame, InputEvent::Kind::Text, text, 0, {}});
            busyUntil_ = frame + 2;
        }
        tableStep_ = 3;
        return true;
    default:
        return false;
    }
}

// Searches for the pseudo, then presses its row's button unless it is already a friend's.
bool BotInput::addFriend(int64_t frame, float w, float h, const std::string& name) {
    if (tableStep_ < 3)
        return typeSearch(frame, w, h, name);
    Log& log = rt_.log();
    ConnexionServer* server = leaderboardOf(rt_.scene());
    newPlayerScore* row = nullptr;
    for (GameObject* o : server ? server->shownRows() : std::vector<GameObject*>{})
        if (newPlayerScore* r = o ? o->getComponent<newPlayerScore>() : nullptr; r && r->name() == name)
            row = r;
    tableStep_ = 0;
    ++tableItem_;
    if (!row) {
        log.alert(LogLine() << "--friend " << leaderboard::plainText(name)
                            << ": no such pseudo in the leaderboard table");
        return false;
    }
    if (!row->buttonAddFriends->activeSelf()) {
        log.alert(LogLine() << "--friend " << leaderboard::plainText(name)
                            << ": that is the player's own pseudo");
        return false;
    }
    if (row->isFriend()) {
        log.info(LogLine() << "--friend " << leaderboard::plainText(name) << ": already a friend");
        return false;
    }
    ScreenRect button = widgetRect(*row->_buttonAddFriends, w, h);
    ScreenRect view = server->scroll ? widgetRect(*server->scroll, w, h) : button;
    if (!inside(button, view)) {
        // Below or above the view: a notch of the wheel that way, and this friend again next frame.
        --tableItem_;
        tableStep_ = 3;
        float notches = button.y < view.y ? -1.f : 1.f;
        push({frame, InputEvent::Kind::Wheel, {}, 0, view.center(), notches});
        busyUntil_ = frame + 1;
        return true;
    }
    tap(frame, button.center());
    return true;
}

bool BotInput::tableStep(int64_t frame, float w, float h) {
    if (!holdsStartForTable())
        return false;
    Scene& scene = rt_.scene();
    Log& log = rt_.log();
    Deplacemennt* player = content::player(scene);
    if (player && player->Strt)
        return false; // a run is on: the table comes after it
    if (tableSince_ < 0)
        tableSince_ = frame;
    GameObject* screen = scene.findAny(names::object::Classement);
    bool open = screen && screen->activeInHierarchy();
    if (tableStage_ == TableStage::Opening) {
        if (open) {
            tableStage_ = TableStage::Friends;
            tableItem_ = 0;
            tableStep_ = 0;
            tableStepSince_ = frame;
        } else if (frame - tableSince_ > kTableWaitFrames) {
            log.alert(
                "--friend, --sort, --search: the leaderboard screen never opened (it needs the server's "
                "table and ten games played)");
            endTableWork(frame);
            return false;
        } else if (Button* entry = findButton(scene, names::object::RankingButton);
                   entry && widgetVisible(*entry)) {
            tap(frame, widgetRect(*entry, w, h).center());
            return true;
        } else {
            return false;
        }
    }
    if (!open && tableStage_ != TableStage::Leaving) {
        log.alert("--friend, --sort, --search: the leaderboard screen closed before the bot was done");
        endTableWork(frame);
        return false;
    }
    if (frame - tableStepSince_ > kStepWaitFrames) {
        log.alert(
            "--friend, --sort, --search: a step on the leaderboard screen never ended; the bot stops there");
        endTableWork(frame);
        return false;
    }
    auto nextStage = [&](TableStage s) {
        tableStage_ = s;
        tableItem_ = 0;
        tableStep_ = 0;
        tableStepSince_ = frame;
    };
    switch (tableStage_) {
    case TableStage::Friends:
        if (tableItem_ < config_.friends.size()) {
            size_t item = tableItem_;
            addFriend(frame, w, h, config_.friends[item]);
            if (tableItem_ != item)
                tableStepSince_ = frame;
            return true;
        }
        nextStage(TableStage::Sorting);
        [[fallthrough]];
    case TableStage::Sorting:
        if (tableItem_ < config_.sorts.size()) {
            if (Button* header = findButton(scene, kHeaders[config_.sorts[tableItem_] - 1]))
                tap(frame, widgetRect(*header, w, h).center());
            ++tableItem_;
            tableStepSince_ = frame;
            return true;
        }
        nextStage(TableStage::Searching);
        [[fallthrough]];
    case TableStage::Searching:
        if (config_.search && tableStep_ < 3) {
            typeSearch(frame, w, h, *config_.search);
            return true;
        }
        nextStage(TableStage::Leaving);
        [[fallthrough]];
    case TableStage::Leaving:
        if (!open) {
            endTableWork(frame);
            return false;
        }
        // Done with the touch on BACK: a replay, which ends with its last event, ends on the same frame.
        if (Button* back = findButton(scene, names::object::ClassementBack); back && widgetVisible(*back))
            tap(frame, widgetRect(*back, w, h).center());
        endTableWork(frame);
        return true;
    default:
        return false;
    }
}

} // namespace tessaro::app
