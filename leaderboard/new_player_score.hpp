#pragma once
// One drawn row of the leaderboard table: its labels, and its add-friend button whose colour says
// whether the row's player is a friend.
#include <string>
#include <string_view>

#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class ConnexionServer;

class newPlayerScore : public ComponentOf<newPlayerScore> {
  public:
    // The button's colour of a friend's row (translucent grey), and of any other row.
    static constexpr Color kFriendColor{0.78f, 0.78f, 0.78f, 0.5f};
    static constexpr Color kNotFriendColor{1, 1, 1, 1};

    Text* PlayerName = nullptr;                 // the name
    Text* highScore = nullptr;                  // the best score
    Text* averageScore = nullptr;               // the average score, two decimals
    Text* Rank = nullptr;                       // the rank
    Text* Points = nullptr;                     // the ranking points, under the points column
    GameObject* buttonAddFriends = nullptr;     // the add-friend button's object, hidden on the own row
    Button* _buttonAddFriends = nullptr;        // the add-friend button; its colour is the friend state
    Text* textAddFriends = nullptr;             // the button's label: "Add Friend" or "Added"
    ConnexionServer* connexionServer = nullptr; // the leaderboard client, set when the row is drawn
    GameObject* verifiedMark = nullptr;         // the mark of a row whose best the server verified
    Button* buttonWatch = nullptr;              // WATCH: plays the verified row's run
    Color myColor{1, 1, 0, 1};                  // the own row's highlight: opaque yellow

    void ChangeName(std::string_view name);  // the name label, as plain text
    void ChangeHighScore(int score);         // the best-score label
    void ChangeAverageScore(double average); // the average label, two decimals
    void ChangeRank(int rank);               // the rank label
    void ChangePoint(int point);             // the points label
    void ChangeColor();                      // the own row: highlighted, no add-friend button
    void removeOrAdd();                      // the add-friend button: removes a friend, adds anyone else
    void AddToFriends();                     // stores the row's player at the first free friend key
    void removeFriends();                    // deletes the row's player from the friend keys, kept packed
    void ChangeVerified(bool verified);      // the mark and WATCH show on a verified row only
    void Watch();                            // WATCH: the client downloads the row's proof and plays it

    // The button shows the row as a friend's.
    bool isFriend() const;
    void markFriend(bool on);
    // The row's name as the table holds it (the label shows it as plain text): what friends store.
    const std::string& name() const { return name_; }
    int rank() const { return rank_; }
    int best() const { return best_; }
    bool verified() const { return verified_; }

    void awake() override;
    void references(References& r) override;

  private:
    std::string name_;
    int rank_ = 0, best_ = 0;
    bool verified_ = false;
};

} // namespace tessaro
