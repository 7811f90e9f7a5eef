/*
 * Fills the labels of one table row from values pushed in while the table is drawn, and edits the
 * friends list held in the preferences. The name is kept as received beside its plain-text label,
 * because friend storage and watching work on that stored name. Friend state has no field of its
 * own: it is read back from the button's colour, which decides whether a click adds or removes.
 * Friends sit under consecutive keys from 0, ended by the first absent one, and a change is copied
 * to the client's list when the row has one.
 */
#include "leaderboard/new_player_score.hpp"

#include <vector>

#include "foundations/keys.hpp"
#include "leaderboard/connexion_server.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro {

void newPlayerScore::references(References& r) {
    r(TESSARO_REF(PlayerName));
    r(TESSARO_REF(highScore));
    r(TESSARO_REF(averageScore));
    r(TESSARO_REF(Rank));
    r(TESSARO_REF(Points), Need::Optional); // a row without the points column
    r(TESSARO_REF(buttonAddFriends));
    r(TESSARO_REF(_buttonAddFriends));
    r(TESSARO_REF(textAddFriends));
    r(TESSARO_REF(connexionServer), Need::Optional); // set when the row is drawn
    r(TESSARO_REF(verifiedMark), Need::Optional);    // verified rows look like the others
    r(TESSARO_REF(buttonWatch), Need::Optional);     // no watching from the table
}

void newPlayerScore::awake() {
    // Each drawn row is a copy that loads here; the template itself never does.
    if (_buttonAddFriends)
        _buttonAddFriends->onClick.add([this] { removeOrAdd(); });
    if (buttonWatch)
        buttonWatch->onClick.add([this] { Watch(); });
}

// Remembers the flag as well as showing it, since Watch checks it again before asking the client
// for a run.
void newPlayerScore::ChangeVerified(bool verified) {
    verified_ = verified;
    setActive(verifiedMark, verified);
    if (buttonWatch)
        buttonWatch->gameObject().setActive(verified);
}

void newPlayerScore::Watch() {
    if (verified_ && connexionServer)
        connexionServer->Watch(name_);
}

void newPlayerScore::ChangeName(std::string_view name) {
    name_ = std::string(name);
    if (PlayerName)
        PlayerName->text = leaderboard::plainText(name);
}

void newPlayerScore::ChangeHighScore(int score) {
    best_ = score;
    if (highScore)
        highScore->text = std::to_string(score);
}

void newPlayerScore::ChangeAverageScore(double average) {
    if (averageScore)
        averageScore->text = leaderboard::twoDecimals(average);
}

void newPlayerScore::ChangeRank(int rank) {
    rank_ = rank;
    if (Rank)
        Rank->text = std::to_string(rank);
}

void newPlayerScore::ChangePoint(int point) {
    if (Points)
        Points->text = std::to_string(point);
}

void newPlayerScore::ChangeColor() {
    for (Text* label : {PlayerName, highScore, averageScore, Rank, Points})
        if (label)
            label->color = myColor;
    setActive(buttonAddFriends, false);
}

// Exact colour comparison works because markFriend assigns this same constant. A row without a
// button is no friend's row, whatever the preferences hold.
bool newPlayerScore::isFriend() const {
    return _buttonAddFriends && _buttonAddFriends->color == kFriendColor;
}

void newPlayerScore::markFriend(bool on) {
    if (_buttonAddFriends)
        _buttonAddFriends->color = on ? kFriendColor : kNotFriendColor;
    if (textAddFriends)
        textAddFriends->text = on ? "Added" : "Add Friend";
}

void newPlayerScore::removeOrAdd() {
    if (isFriend())
        removeFriends();
    else
        AddToFriends();
}

// Walks the keys from 0 until it meets this name or a free key. With two other friends under keys
// 0 and 1, the name goes to key 2, so the sequence stays without gaps.
void newPlayerScore::AddToFriends() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    for (int64_t n = 0;; ++n) {
        auto key = keys::friendName(n);
        if (prefs.hasKey(key)) {
            std::string stored = prefs.getStringCopy(key);
            if (stored == name_)
                return; // already a friend
            rt.log().warning(leaderboard::plainText(stored));
            continue;
        }
        prefs.setString(key, name_);
        markFriend(true);
        if (connexionServer)
            connexionServer->friendsList.push_back(name_);
        return;
    }
}

void newPlayerScore::removeFriends() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    // The names first, then the keys rewritten from "0f": the list stays packed, so a new launch (which
    // reads up to the first absent key) loads exactly the friends kept.
    std::vector<std::string> kept;
    // Ends as the number of consecutive keys present, the upper bound of the deletion below. With
    // A, B, C stored and B removed, kept is A, C: key 1 is rewritten with C and key 2 is deleted.
    int64_t stored = 0;
    for (;; ++stored) {
        auto key = keys::friendName(stored);
        if (!prefs.hasKey(key))
            break;
        std::string friendName = prefs.getStringCopy(key);
        // A name stored more than once loses all its copies here.
        if (friendName != name_)
            kept.push_back(std::move(friendName));
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        auto key = keys::friendName(static_cast<int64_t>(i));
        rt.log().warning(leaderboard::plainText(prefs.getString(key)));
        prefs.setString(key, kept[i]);
    }
    for (auto n = static_cast<int64_t>(kept.size()); n < stored; ++n)
        prefs.deleteKey(keys::friendName(n));
    if (connexionServer)
        connexionServer->friendsList = kept;
    markFriend(false);
}

} // namespace tessaro
