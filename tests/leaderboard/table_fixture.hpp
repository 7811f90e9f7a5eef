#pragma once
// The leaderboard table on the real "SampleScene" against a scripted server: the player has ten games
// and a pseudo, the table arrives, the screen opens from the menu entry.
#include <string>
#include <vector>

#include "content/sample_scene.hpp"
#include "leaderboard/new_player_score.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "tests/leaderboard/client_fixture.hpp"

namespace tessaro::testing {

// Five players whose four orders all differ: best BIGALPHA, Delta, echo, alpha7, charlie; average
// charlie, Delta, alpha7, echo, BIGALPHA; points BIGALPHA 648, Delta 600, charlie 500, alpha7 384,
// echo 380. Delta plays on a platform that is neither.
inline constexpr const char* kFivePlayers =
    "alpha7-120-35,5-Android-BIGALPHA-300-12,5-IOS-charlie-90-80,25-Android-"
    "Delta-200-50-Windows-echo-150-20-IOS-%end%";

struct DrawnRow {
    std::string rank, name;
    bool isFriend, me;
    bool operator==(const DrawnRow&) const = default;
};

class TableFixture : public ClientFixture {
  protected:
    void loadSample(const std::string& table, const std::string& pseudo = "runner01",
                    InputSource* input = nullptr) {
        net.table = table;
        prefs.setString(keys::Name, pseudo);
        prefs.setInt(keys::nbrParties, 10);
        prefs.setInt(keys::id, 4);
        prefs.setInt(keys::firstLaunch, 1); // not a first launch, which would reset the games played
        prefs.setInt(keys::Tuto, 1);        // nor a first game: no direction screen, no tutorial
        prefs.setInt(keys::reverse, 1);
        loadSampleScene(input);
        ASSERT_TRUE(runUntil([&] { return client().isConnected && !client().week.empty(); }));
    }
    // The RANKING entry, as its button does.
    void open() {
        client().TryConnect();
        rt->frame();
    }
    void press(std::string_view button) {
        auto* b = object(button).getComponent<Button>();
        ASSERT_TRUE(b) << button;
        b->click();
    }
    std::vector<DrawnRow> drawn() {
        std::vector<DrawnRow> rows;
        for (GameObject* o : client().shownRows())
            if (o)
                if (auto* row = o->getComponent<newPlayerScore>())
                    rows.push_back({row->Rank->text, row->PlayerName->text, row->isFriend(),
                                    !row->buttonAddFriends->activeSelf()});
        return rows;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto& r : drawn())
            out.push_back(r.name);
        return out;
    }
    std::vector<std::string> ranks() {
        std::vector<std::string> out;
        for (auto& r : drawn())
            out.push_back(r.rank);
        return out;
    }
    newPlayerScore& row(std::string_view name) {
        for (GameObject* o : client().shownRows())
            if (o && o->getComponent<newPlayerScore>()->name() == name)
                return *o->getComponent<newPlayerScore>();
        throw std::runtime_error("no drawn row " + std::string(name));
    }
    void search(std::string_view text) { client().motClé->setText(text); }
};

} // namespace tessaro::testing
