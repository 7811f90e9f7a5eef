// The leaderboard client's table view: drawing, sorting, searching, friends' and own-row marks, the
// platform panel, the scroll bounds and the new-high-score list. Main thread only: it reads `week` as
// the frame step left it, a whole table.
#include <algorithm>
#include <string>

#include "foundations/keys.hpp"
#include "leaderboard/color_top100.hpp"
#include "leaderboard/connexion_server.hpp"
#include "leaderboard/new_player_score.hpp"
#include "leaderboard/table_orders.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro {

namespace {

// Rows are this far apart, and the lines of the new-high-score list this far.
constexpr float kRowStep = 100;
constexpr float kLectureStep = 75;
// Where the list starts, above the view's bottom edge: its first line, 75 below, is just entering.
constexpr float kLectureStart = kLectureStep / 2;
// A new-high-score list longer than this would only scroll past unread: its first lines are kept.
constexpr size_t kMaxLectureLines = 100;

Widget* widgetOf(GameObject* o) {
    return o ? o->getComponent<Widget>() : nullptr;
}

void setIcon(Image* icon, const std::string& picture) {
    if (icon)
        icon->picture = picture;
}

// Off at once (a row going now is not drawn in its last frame), removed at the end of the frame.
void removeNow(GameObject* o) {
    if (!o)
        return;
    o->setActive(false);
    o->scene().destroy(*o);
}

} // namespace

// ---- Sort buttons ------------------------------------------------------------------------------------

void ConnexionServer::ClassByNameInverted() {
    AffichageClassementByHighScore(0);
    Resetimage();
    setIcon(imageHighScore, down);
}

void ConnexionServer::ClassByName() {
    AffichageClassementByHighScore(1);
    Resetimage();
    setIcon(imageHighScore, down);
}

void ConnexionServer::ClassByHighScoreInverted() {
    Resetimage();
    AffichageClassementByHighScore(2);
    setIcon(imageHighScore, down);
}

void ConnexionServer::ClassByHighScore() {
    runtime().log().debug([&](LogLine& l) { l << _classement; });
    if (_classement == 3) {
        ClassByHighScoreInverted();
    } else {
        AffichageClassementByHighScore(3);
        Resetimage();
        setIcon(imageHighScore, up);
    }
    GetAndroid100();
}

void ConnexionServer::ClassByAverageScoreInverted() {
    Resetimage();
    AffichageClassementByHighScore(4);
    setIcon(imageAverageScore, down);
}

void ConnexionServer::ClassByAverageScore() {
    if (_classement == 5) {
        ClassByAverageScoreInverted();
        return;
    }
    Resetimage();
    AffichageClassementByHighScore(5);
    setIcon(imageAverageScore, up);
}

void ConnexionServer::ClassByPointInverted() {
    Resetimage();
    AffichageClassementByHighScore(6);
    setIcon(imagePoint, down);
}

void ConnexionServer::ClassByPoint() {
    if (_classement == 7) {
        ClassByPointInverted();
        return;
    }
    Resetimage();
    AffichageClassementByHighScore(7);
    setIcon(imagePoint, up);
}

void ConnexionServer::Resetimage() {
    setIcon(imageHighScore, upAndDown);
    setIcon(imageAverageScore, upAndDown);
    setIcon(imagePoint, upAndDown);
}

// ---- Drawing and search ------------------------------------------------------------------------------

void ConnexionServer::removeShownRows() {
    for (GameObject*& row : lastGameObject) {
        removeNow(row);
        row = nullptr;
    }
    lastPlayer = nullptr;
    // A new list shows from its top.
    if (Widget* content = widgetOf(Content))
        content->rect.offset.y = contentTop;
    if (scroll)
        scroll->StopMovement();
    ++drawings_;
}

GameObject* ConnexionServer::drawRow(size_t i, const PlayerScore& row, float& p) {
    Widget* anchor = widgetOf(first);
    GameObject& copy = scene().instantiate(*ScorePlayer, attachPoint);
    if (!copy.activeSelf())
        copy.setActive(true);
    lastGameObject[i] = &copy;
    p -= kRowStep;
    if (Widget* w = widgetOf(&copy)) {
        w->rect.anchor = anchor->rect.anchor;
        w->rect.offset = {anchor->rect.offset.x, p};
    }
    lastPlayer = &copy;

    newPlayerScore* cell = copy.getComponent<newPlayerScore>();
    if (!cell)
        return &copy;
    cell->connexionServer = this;
    cell->ChangeName(row.Name);
    cell->ChangeHighScore(row.highScore);
    cell->ChangeAverageScore(row.scoreMoyen);
    cell->ChangePoint(row.point);
    cell->ChangeVerified(row.verified);
    if (leaderboard::equalsIgnoringCase(row.Name, runtime().prefs().getString(keys::Name))) {
        cell->ChangeColor();
    } else {
        for (const std::string& friendName : friendsList)
            if (friendName == row.Name)
                cell->markFriend(true);
    }
    cell->ChangeRank(leaderboard::rankOf(i, classement.size(), isInverted));
    return &copy;
}

void ConnexionServer::AffichageClassementByHighScore(int Classement) {
    removeShownRows();
    drawnOnce_ = true;
    _classement = Classement;
    if (leaderboard::isOrder(Classement)) {
        leaderboard::sortTable(week, Classement);
        isInverted = leaderboard::orderIsInverted(Classement);
    }
    // The table as drawn, kept apart from week: a table that arrives later replaces week, while the
    // search keeps going through the rows and ranks on the screen.
    classement = week;
    lastGameObject.assign(classement.size(), nullptr);
    if (!ScorePlayer || !attachPoint || !widgetOf(first)) {
        if (!classement.empty())
            runtime().log().warning("the leaderboard table has no row template or anchor: nothing drawn");
        return;
    }
    float p = widgetOf(first)->rect.offset.y;
    for (size_t i = 0; i < classement.size(); ++i)
        drawRow(i, classement[i], p);
}

void ConnexionServer::recherche() {
    removeShownRows();
    if (!ScorePlayer || !attachPoint || !widgetOf(first))
        return;
    const std::string t = motClé ? motClé->text() : std::string();
    Log& log = runtime().log();
    float p = widgetOf(first)->rect.offset.y;
    lastGameObject.resize(classement.size(), nullptr);
    for (size_t i = 0; i < classement.size(); ++i) {
        const PlayerScore& row = classement[i];
        if (!leaderboard::containsIgnoringCase(row.Name, t))
            continue;
        drawRow(i, row, p);
        log.debug([&](LogLine& l) { l << "Le score moyen est de : " << row.scoreMoyen; });
        log.debug([&](LogLine& l) { l << "Le score moyen est de : " << row.scoreMoyen; });
    }
}

void ConnexionServer::openTable() {
    if (!drawnOnce_ || tableShown_ != tableReceived_) {
        // First opening, or a newer table arrived since the last drawing: draw it in the last order,
        // with the search still typed in the field.
        if (!drawnOnce_)
            ClassByHighScore();
        else {
            AffichageClassementByHighScore(_classement);
            GetAndroid100();
        }
        if (motClé && !motClé->text().empty())
            recherche();
    }
    tableShown_ = tableReceived_;
}

// ---- Platform panel ----------------------------------------------------------------------------------

void ConnexionServer::GetAndroid100() {
    Log& log = runtime().log();
    log.debug([&](LogLine& l) { l << static_cast<int64_t>(classement.size()); });
    int android = 0, ios = 0, desktop = 0;
    for (const PlayerScore& row : classement) {
        log.debug([&](LogLine& l) { l << leaderboard::plainText(row.OperatingSystem); });
        switch (leaderboard::platformOf(row.OperatingSystem)) {
        case leaderboard::Platform::Android:
            ++android;
            break;
        case leaderboard::Platform::IOS:
            ++ios;
            break;
        case leaderboard::Platform::Other:
            log.debug("Invalid");
            log.debug([&](LogLine& l) { l << leaderboard::plainText(row.OperatingSystem); });
            desktop += leaderboard::fromTheDesktopGame(row.OperatingSystem);
            break;
        }
    }
    if (classement.empty() || !colorTop100)
        return;
    colorTop100->ChangeColor(ios, android);
    colorTop100->ChangeMoyenneHighScore(classement, static_cast<float>(ios), static_cast<float>(android));
    // The desktop game's players beside the two phone platforms, and only the platforms with players.
    colorTop100->ChangeDesktop(classement, desktop);
    colorTop100->showPlatforms(android, ios, desktop);
}

// ---- Frame step: scroll bounds and the new-high-score list --------------------------------------------

void ConnexionServer::keepScrollInBounds() {
    Widget* content = widgetOf(Content);
    if (!content)
        return;
    float y = content->rect.offset.y;
    // Past the last row, the list stops; with no row at all it stays at its top.
    Widget* last = widgetOf(lastPlayer);
    float limit = last ? contentEnd - last->rect.offset.y : contentTop;
    if (y > limit)
        y = limit;
    if (y < contentTop) {
        if (scroll)
            scroll->StopMovement();
        y = contentTop;
    }
    content->rect.offset.y = y;
}

void ConnexionServer::NewHighScoreDefilement() {
    for (GameObject* line : lectureLines_)
        removeNow(line);
    lectureLines_.clear();
    if (!PseudoLecture || !referenceLecture)
        return;
    const int32_t best = runtime().prefs().getInt(keys::HighScore);
    float y = 0;
    for (const PlayerScore& row : week) {
        if (row.highScore >= best)
            continue;
        if (lectureLines_.size() == kMaxLectureLines) {
            runtime().log().info(LogLine() << "the new-high-score list shows its first "
                                           << static_cast<int64_t>(kMaxLectureLines) << " players");
            break;
        }
        GameObject& copy = scene().instantiate(*PseudoLecture, referenceLecture);
        if (!copy.activeSelf())
            copy.setActive(true);
        y -= kLectureStep;
        if (Widget* w = widgetOf(&copy))
            w->rect.offset = {0, y};
        if (Text* text = copy.getComponentInChildren<Text>())
            text->text = leaderboard::plainText(row.Name) + "   " + std::to_string(row.highScore);
        lectureLines_.push_back(&copy);
    }
    if (Widget* list = widgetOf(referenceLecture))
        list->rect.offset.y = kLectureStart;
    // No player below the new best (or no table): no empty box on the game-over screen.
    setActive(lectureBox, !lectureLines_.empty());
}

void ConnexionServer::followNewHighScore() {
    const int32_t best = runtime().prefs().getInt(keys::HighScore);
    if (best > bestSeen_) {
        // A new best score was stored (a game over): the players now below it scroll by.
        bestSeen_ = best;
        if (!week.empty())
            NewHighScoreDefilement();
    }
    Widget* list = widgetOf(referenceLecture);
    if (lectureLines_.empty() || !list)
        return;
    list->rect.offset.y += lectureSpeed * runtime().time().unscaledDeltaTime();
    if (list->rect.offset.y > kLectureStep * static_cast<float>(lectureLines_.size()) + lectureHeight)
        list->rect.offset.y = kLectureStart; // the last line has gone by: from below again
}

} // namespace tessaro
