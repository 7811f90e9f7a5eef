#include "content/leaderboard_table.hpp"

#include <string>

#include "content/builders.hpp"
#include "content/look.hpp"
#include "content/wallet_copy.hpp"
#include "foundations/names.hpp"
#include "leaderboard/color_top100.hpp"
#include "leaderboard/connexion_server.hpp"
#include "leaderboard/new_player_score.hpp"

namespace tessaro::content {

namespace {

// The table's geometry, in reference pixels from the screen's centre. The rows are 100 apart (the
// client's step) and 92 tall; the view shows six of them.
constexpr float kTableX = -120; // centre of the header row and the list
constexpr float kTableWidth = 1500;
constexpr float kHeaderY = 190;
constexpr float kViewY = -140; // centre of the list's view
constexpr float kViewHeight = 600;
constexpr float kRowHeight = 92;
// With the content anchored at the view's centre by its top edge, its local y is 300 when the list
// shows from its first row, and the last row sits on the view's bottom edge at 250 minus its local y.
constexpr float kContentTop = kViewHeight / 2;
constexpr float kContentEnd = -(kViewHeight / 2 - kRowHeight / 2 - 4);

// Columns: centre x within a row (or the header row) and width.
struct Column {
    float x, width;
};
constexpr Column kRankColumn{-700, 100};
constexpr Column kNameColumn{-400, 480};
constexpr Column kBestColumn{-55, 190};
constexpr Column kAverageColumn{150, 210};
constexpr Column kPointsColumn{345, 180};
constexpr Column kFriendColumn{590, 250};
// Within the name column of a row: the verified mark before the name, WATCH after it.
constexpr Column kMarkColumn{-622, 36};
constexpr Column kRowNameColumn{-430, 340};
constexpr Column kWatchColumn{-205, 100};

const Color kRowColor{0.08f, 0.09f, 0.14f, 0.78f};
const Color kHeaderInk = kInk;

Text& cell(Scene& s, GameObject& row, std::string_view name, Column c, TextAlign align, int size = 40) {
    Text& t = label(s, {.parent = &row,
                        .name = name,
                        .text = "",
                        .at = {0.5f, 0.5f},
                        .offset = {c.x, 0},
                        .size = {c.width, kRowHeight},
                        .fontSize = size,
                        .color = kSoft});
    t.align = align;
    return t;
}

// The row template: one dark strip with its rank, name, scores and add-friend button.
GameObject& rowTemplate(Scene& s, GameObject& parent) {
    GameObject& row = panel(s, {.parent = &parent,
                                .name = names::object::ScorePlayer,
                                .at = {0.5f, 0.5f},
                                .size = {kTableWidth, kRowHeight},
                                .color = kRowColor});
    auto& score = row.addComponent<newPlayerScore>();
    score.Rank = &cell(s, row, "Rank", kRankColumn, TextAlign::Center);
    score.Rank->bold = true;
    score.PlayerName = &cell(s, row, "PlayerName", kRowNameColumn, TextAlign::Left);
    // A verified row (the server replayed its best): a mark, and WATCH to see that run.
    Text& mark = cell(s, row, "verifiedMark", kMarkColumn, TextAlign::Center, 34);
    mark.text = "\u2714";
    mark.color = Color::rgb8(120, 230, 140);
    mark.gameObject().setActive(false);
    score.verifiedMark = &mark.gameObject();
    Button& watch = button(s, {.parent = &row,
                               .name = names::object::WatchRun,
                               .caption = "WATCH",
                               .at = {0.5f, 0.5f},
                               .offset = {kWatchColumn.x, 0},
                               .size = {kWatchColumn.width, 60},
                               .color = kAccent});
    watch.gameObject().setActive(false);
    score.buttonWatch = &watch;
    score.highScore = &cell(s, row, "highScore", kBestColumn, TextAlign::Center);
    score.averageScore = &cell(s, row, "averageScore", kAverageColumn, TextAlign::Center);
    score.Points = &cell(s, row, "Points", kPointsColumn, TextAlign::Center);
    Button& add = button(s, {.parent = &row,
                             .name = "buttonAddFriends",
                             .caption = "",
                             .at = {0.5f, 0.5f},
                             .offset = {kFriendColumn.x, 0},
                             .size = {kFriendColumn.width, 66},
                             .color = newPlayerScore::kNotFriendColor});
    score.buttonAddFriends = &add.gameObject();
    score._buttonAddFriends = &add;
    score.textAddFriends = &label(s, {.parent = &add.gameObject(),
                                      .name = "textAddFriends",
                                      .text = "Add Friend",
                                      .size = {kFriendColumn.width, 66},
                                      .fontSize = 32,
                                      .color = kInk,
                                      .bold = true});
    score.textAddFriends->capitals = true; // "Add Friend" and "Added" read as the other captions do
    return row;
}

// A header of a column: a button, and for the sorted columns the icon inside it.
Button& header(Scene& s, GameObject& headers, const char* name, const char* caption, Column c) {
    return button(s, {.parent = &headers,
                      .name = name,
                      .caption = caption,
                      .at = {0.5f, 0.5f},
                      .offset = {c.x, 0},
                      .size = {c.width - 10, 76},
                      .color = kSoft});
}

Image& icon(Scene& s, Button& column, const char* name, const std::string& picture) {
    auto& image = s.create(name, &column.gameObject()).addComponent<Image>();
    image.rect = layout({.at = {1, 0.5f}, .offset = {-20, 0}, .size = {26, 26}});
    image.picture = picture;
    image.color = kHeaderInk;
    image.raycastTarget = false;
    return image;
}

// A platform's line of a side: its name over its figure.
Text* platformLine(Scene& s, GameObject& side, const std::string& sideName, const char* platform,
                   const char* shown, float y) {
    const std::string lineName = sideName + " " + platform;
    GameObject& l = panel(s, {.parent = &side, .name = lineName, .at = {0.5f, y}, .size = {300, 116}});
    label(s, {.parent = &l,
              .name = lineName + " name",
              .text = shown,
              .at = {0.5f, 0.8f},
              .size = {280, 44},
              .fontSize = 30,
              .color = kSoft});
    return &label(s, {.parent = &l,
                      .name = lineName + " figure",
                      .text = "-",
                      .at = {0.5f, 0.32f},
                      .size = {280, 74},
                      .fontSize = 60,
                      .color = kSoft,
                      .bold = true});
}

// One side of the platform panel (head counts, or average best scores): its caption and three lines.
GameObject* platformSide(Scene& s, GameObject& box, const char* name, const char* caption, Text*& android,
                         Text*& ios, Text*& desktop) {
    GameObject& p = panel(s, {.parent = &box, .name = name, .offset = {0, 30}, .size = {300, 440}});
    label(s, {.parent = &p,
              .name = std::string(name) + " caption",
              .text = caption,
              .at = {0.5f, 0.9f},
              .size = {280, 50},
              .fontSize = 30,
              .color = kSoft});
    android = platformLine(s, p, name, "Android", "ANDROID", 0.64f);
    ios = platformLine(s, p, name, "IOS", "IOS", 0.38f);
    desktop = platformLine(s, p, name, "Desktop", "DESKTOP", 0.12f);
    return &p;
}

// The platform panel: head counts on one side, average best scores on the other, and the switch. Each
// platform is a line (its name over its figure); the panel shows the lines of the platforms the table's
// players play on, from the top.
colorTop100& platformPanel(Scene& s, GameObject& screen) {
    GameObject& box = panel(s, {.parent = &screen,
                                .name = "colorTop100",
                                .at = {0.5f, 0.5f},
                                .offset = {790, -50},
                                .size = {300, 700},
                                // In a portrait window, under the list (whose bottom is at -440).
                                .portrait = portraitAt({.offset = {-790, -800 + 50}, .size = {300, 700}}),
                                .color = kRowColor});
    auto& platforms = box.addComponent<colorTop100>();
    label(s, {.parent = &box,
              .name = "Platforms title",
              .text = "PLATFORMS",
              .at = {0.5f, 0.92f},
              .size = {280, 60},
              .fontSize = 38,
              .color = kSoft,
              .bold = true});
    platforms.Panel1 =
        platformSide(s, box, "Panel1", "PLAYERS", platforms.Android, platforms.IOS, platforms.Desktop);
    platforms.Panel2 = platformSide(s, box, "Panel2", "AVERAGE BEST", platforms.Android2, platforms.IOS2,
                                    platforms.Desktop2);
    platforms.Panel2->setActive(false);
    Button& toggle = button(s, {.parent = &box,
                                .name = names::object::PlatformSwitch,
                                .caption = "SWITCH",
                                .at = {0.5f, 0.08f},
                                .size = {240, 70},
                                .color = kAccent});
    colorTop100* target = &platforms;
    toggle.onClick.add([target] { target->ChangingPanel(); });
    return platforms;
}

// On the game-over screen: after a new best score, the players now below it rise through a small view.
void newHighScoreList(Scene& s, ConnexionServer& server) {
    GameObject* over = s.findAny(names::object::HUD_GameOver);
    if (!over)
        return;
    // The box and its caption, laid out as the game-over screen lays out its column; shown by the client
    // only while the list has lines.
    GameObject& box = screenPanel(s, over, "Lecture", {0, 0, 0, 0}, kColumn);
    label(s, {.parent = &box,
              .name = "Lecture caption",
              .text = "BELOW YOUR BEST",
              .at = {0.875f, 0.47f},
              .offset = {0, 180},
              .size = {440, 50},
              // In a portrait window, under the revive offer: a shorter box, its bottom where the taller
              // one's was (the portrait shift adds to the 180 above).
              .portrait = portraitAt({.at = {0.5f, 0.09f}, .offset = {0, 138 - 180}, .size = {440, 46}}),
              .fontSize = 30,
              .color = kSoft,
              .bold = true});
    box.setActive(false);
    server.lectureBox = &box;
    GameObject& viewObject = s.create("Lecture view", &box);
    auto& view = viewObject.addComponent<ScrollView>();
    view.rect = layout({.at = {0.875f, 0.47f}, .size = {440, 300}});
    view.rect.portrait = portraitAt(
        {.at = {0.5f, 0.09f}, .offset = {0, -30}, .size = {440, 240}}); // under the game over's column
    view.color = {0, 0, 0, 0.22f};
    view.raycastTarget = false; // it scrolls by itself
    GameObject& list =
        panel(s, {.parent = &viewObject, .name = "referenceLecture", .at = {0.5f, 0}, .size = {440, 0}});
    view.content = &list;
    Text& line = label(s, {.parent = &list,
                           .name = names::object::PseudoLecture,
                           .text = "",
                           .at = {0.5f, 0.5f},
                           .size = {420, 60},
                           .fontSize = 32,
                           .color = kSoft});
    line.gameObject().setActive(false);
    server.PseudoLecture = &line.gameObject();
    server.referenceLecture = &list;
    server.lectureHeight = 300;
}

} // namespace

namespace {
// The search: every change filters the rows shown.
InputField& searchField(Scene& s, GameObject* screen, ConnexionServer* client) {
    GameObject& fieldObject = s.create(names::object::motClé, screen);
    auto& search = fieldObject.addComponent<InputField>();
    search.rect = layout({.offset = {kTableX - 450, 300}, .size = {600, 84}});
    search.color = kSoft;
    search.placeholder = "Search a pseudo";
    search.fontSize = 40;
    search.onValueChanged.add([client](std::string_view) { client->recherche(); });
    return search;
}

// The headers, which sort the table. The rank and name columns have no arrow: the name has its two orders.
GameObject& tableHeaders(Scene& s, GameObject* screen, ConnexionServer& server) {
    ConnexionServer* client = &server;
    GameObject& headers = panel(s, {.parent = screen,
                                    .name = "Table headers",
                                    .at = {0.5f, 0.5f},
                                    .offset = {kTableX, kHeaderY},
                                    .size = {kTableWidth, 90},
                                    .color = kLightPlate});
    label(s, {.parent = &headers,
              .name = "Rank header",
              .text = "#",
              .at = {0.5f, 0.5f},
              .offset = {kRankColumn.x, 0},
              .size = {kRankColumn.width, 76},
              .fontSize = 40,
              .color = kHeaderInk,
              .bold = true});
    label(s, {.parent = &headers,
              .name = "Name header",
              .text = "NAME",
              .at = {0.5f, 0.5f},
              .offset = {kNameColumn.x - 150, 0},
              .size = {170, 76},
              .fontSize = 40,
              .color = kHeaderInk,
              .bold = true});
    Button& az = header(s, headers, names::object::SortNameAscending, "A-Z", {kNameColumn.x + 30, 130});
    Button& za = header(s, headers, names::object::SortNameDescending, "Z-A", {kNameColumn.x + 170, 130});
    Button& best = header(s, headers, names::object::SortBest, "BEST   ", kBestColumn);
    Button& average = header(s, headers, names::object::SortAverage, "AVERAGE   ", kAverageColumn);
    Button& points = header(s, headers, names::object::SortPoints, "POINTS   ", kPointsColumn);
    label(s, {.parent = &headers,
              .name = "Friend header",
              .text = "FRIENDS",
              .at = {0.5f, 0.5f},
              .offset = {kFriendColumn.x, 0},
              .size = {kFriendColumn.width, 76},
              .fontSize = 36,
              .color = kHeaderInk,
              .bold = true});
    server.imageHighScore = &icon(s, best, "imageHighScore", server.upAndDown);
    server.imageAverageScore = &icon(s, average, "imageAverageScore", server.upAndDown);
    server.imagePoint = &icon(s, points, "imagePoint", server.upAndDown);
    az.onClick.add([client] { client->ClassByNameInverted(); });
    za.onClick.add([client] { client->ClassByName(); });
    best.onClick.add([client] { client->ClassByHighScore(); });
    average.onClick.add([client] { client->ClassByAverageScore(); });
    points.onClick.add([client] { client->ClassByPoint(); });
    return headers;
}

// The rows' view: the content moves freely and the client keeps it within the rows' bounds.
ScrollView& rowsView(Scene& s, GameObject* screen, ConnexionServer& server) {
    GameObject& viewObject = s.create("scroll", screen);
    auto& view = viewObject.addComponent<ScrollView>();
    view.rect = layout({.offset = {kTableX, kViewY}, .size = {kTableWidth + 20, kViewHeight}});
    view.color = {0.08f, 0.09f, 0.14f, 0.25f};
    view.clamped = false;
    view.wheelStep = 100; // a row a notch
    GameObject& content = s.create("Content", &viewObject);
    auto& contentPanel = content.addComponent<Panel>();
    contentPanel.rect = layout({.offset = {0, kContentTop}, .size = {kTableWidth, kViewHeight}});
    contentPanel.rect.pivot = {0.5f, 1};
    view.content = &content;
    GameObject& attach =
        panel(s, {.parent = &content, .name = "attachPoint", .at = {0.5f, 1}, .size = {kTableWidth, 0}});
    // The first row's top on the content's top edge.
    panel(s, {.parent = &attach, .name = "first", .offset = {0, 50}, .size = {0, 0}});
    server.contentTop = kContentTop;
    server.contentEnd = kContentEnd;
    server.attachPoint = &attach;
    server.first = attach.findChild("first");
    server.scroll = &view;
    server.Content = &content;
    return view;
}
} // namespace

void buildLeaderboardTable(Scene& s, GameObject& screenObject, Button&) {
    ConnexionServer* client = named<ConnexionServer>(s, names::object::Leaderboard);
    if (!client)
        return;
    ConnexionServer& server = *client;
    GameObject* screen = &screenObject;
    // In a portrait window, a tall frame as wide as the table, centred, the platform panel under it.
    screen->getComponent<Widget>()->rect.portrait.frame = {1560, 2773};
    InputField& search = searchField(s, screen, client);
    GameObject& headers = tableHeaders(s, screen, server);
    ScrollView& view = rowsView(s, screen, server);

    // The row template, hidden; each drawing copies it.
    GameObject& templates = s.create("Table templates", screen);
    templates.setActive(false);
    rowTemplate(s, templates);

    for (Widget* w :
         {static_cast<Widget*>(&search), headers.getComponent<Widget>(), static_cast<Widget*>(&view)})
        w->rect.portrait = portraitAt({.offset = {-kTableX, 0}, .size = w->rect.size});
    server.colorTop100 = &platformPanel(s, *screen);
    // What became of the last WATCH (downloading, nothing to watch), under the list.
    server.watchStatus = &label(s, {.parent = screen,
                                    .name = "watchStatus",
                                    .text = "",
                                    .at = {0.5f, 0.5f},
                                    .offset = {kTableX, -480},
                                    .size = {1200, 56},
                                    .fontSize = 34,
                                    .color = kInk});
    walletCopy(s, *screen, "Ranking wallet");
    newHighScoreList(s, server);

    // Return in the search field only ends the typing (a default button would leave the screen);
    // Escape still goes back to the menu.
    if (auto* c = screen->getComponent<ScreenControls>())
        c->defaultButton = nullptr;

    server.ScorePlayer = templates.findChild(names::object::ScorePlayer);
    server.motClé = &search;
}

} // namespace tessaro::content
