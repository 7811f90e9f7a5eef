#include "content/leaderboard_ui.hpp"

#include "content/builders.hpp"
#include "foundations/names.hpp"

namespace tessaro::content {

namespace {
const Color kInk = Color::rgb8(35, 40, 55);
const Color kAccent = Color::rgb8(255, 166, 43);
const Color kSoft = Color::rgb8(250, 250, 252);
const Color kWarn = Color::rgb8(220, 60, 60);
const Color kShade{0.08f, 0.09f, 0.14f, 0.72f};

} // namespace

void buildLeaderboardUi(Scene& s, ConnexionServer& server) {
    using namespace names::object;
    GameObject* root = s.findAny(Canvas_Principale);
    GameObject* menu = s.findAny(HUD_Principale);
    ConnexionServer* client = &server;

    // The pseudo prompt, shown at start when the player has none.
    constexpr Vec2 kColumn{1080, 1920}; // the prompts read as a column in a portrait window
    GameObject& prompt = screenPanel(s, root, Pseudo, kShade, kColumn);
    Text& promptTitle = label(s, &prompt, "Pseudo title", "CHOOSE YOUR PSEUDO",
                              {{0.5f, 0.75f}, {0, 0}, {1200, 120}}, 80, kSoft);
    promptTitle.bold = true;
    promptTitle.rect.portrait = portraitAt({{0.5f, 0.75f}, {0, 0}, {1000, 120}});
    GameObject& fieldObject = s.create(newPseudo, &prompt);
    auto& field = fieldObject.addComponent<InputField>();
    field.rect = layout({{0.5f, 0.55f}, {0, 0}, {800, 110}});
    field.color = kSoft;
    field.placeholder = "5 to 16 characters";
    field.fontSize = 56;
    auto& filter = fieldObject.addComponent<inputFieldName>();
    filter.Name = &field;
    inputFieldName* f = &filter;
    field.onValueChanged.add([f, client](std::string_view typed) {
        // A separator or marker typed goes at once: the line says why the key seemed to do nothing.
        if (typed.find_first_of(f->BlockWord) != std::string_view::npos)
            client->showPseudoProblem(leaderboard::PseudoProblem::Character);
        f->ValueChange();
    });
    Button& confirm = button(s, &prompt, PseudoConfirm, "OK", {{0.5f, 0.36f}, {0, 0}, {360, 120}}, kAccent);
    // Which rule the pseudo breaks, set by the client when it shows (here the longest of its lines).
    Text& refused =
        label(s, &prompt, MustHave, leaderboard::pseudoMessage(leaderboard::PseudoProblem::TakenOnServer),
              {{0.5f, 0.22f}, {0, 0}, {1400, 70}}, 40, kWarn);
    refused.rect.portrait = portraitAt({{0.5f, 0.22f}, {0, 0}, {1000, 70}});
    refused.gameObject().setActive(false);
    confirm.onClick.add([client] { client->CreatePseudo(); });
    // Putting the choice off: the game goes on without the leaderboard, and asks again next time.
    Button& later = button(s, &prompt, PseudoLater, "LATER", {{0.5f, 0.1f}, {0, 0}, {300, 90}}, kSoft);
    controls(prompt, {.defaultButton = &confirm, .backButton = &later});
    GameObject* promptObject = &prompt;
    later.onClick.add([promptObject, client, menu] {
        client->showPseudoProblem(leaderboard::PseudoProblem::None);
        promptObject->setActive(false);
        menu->setActive(true);
    });
    prompt.setActive(false);

    // The rank under the menu's records.
    label(s, menu, MonClassement, "", {{0.12f, 0.47f}, {0, 0}, {380, 70}}, 44, kInk).rect.portrait =
        portraitAt({{0.5f, 0.625f}, {0, 0}, {380, 70}});

    // The leaderboard entry: opens the screen when a table has arrived, otherwise uploads first. It shows
    // only once the player has 10 games and a table arrived.
    if (auto* entry = named<Button>(s, RankingButton)) {
        entry->onClick.add([client] { client->TryConnect(); });
        entry->gameObject().setActive(false);
        server.ButtonScoreBoard = &entry->gameObject();
    }

    // The update-required panel.
    GameObject& outdated = screenPanel(s, root, "PanelLowerVersion", kShade, kColumn);
    Text& outdatedTitle = label(s, &outdated, "PanelLowerVersion title", "A NEW VERSION IS OUT",
                                {{0.5f, 0.68f}, {0, 0}, {1300, 120}}, 80, kSoft);
    outdatedTitle.bold = true;
    outdatedTitle.rect.portrait = portraitAt({{0.5f, 0.68f}, {0, 0}, {1000, 120}});
    label(s, &outdated, "PanelLowerVersion text", "Update the game to play online",
          {{0.5f, 0.54f}, {0, 0}, {1300, 70}}, 44, kSoft)
        .rect.portrait = portraitAt({{0.5f, 0.54f}, {0, 0}, {1000, 70}});
    Button& update = button(s, &outdated, "PanelLowerVersion update", "UPDATE",
                            {{0.5f, 0.38f}, {0, 0}, {420, 120}}, kAccent);
    update.onClick.add([client] { client->openUrl(); });
    Button& close =
        button(s, &outdated, "PanelLowerVersion later", "LATER", {{0.5f, 0.24f}, {0, 0}, {300, 90}}, kSoft);
    controls(outdated, {.defaultButton = &update, .backButton = &close});
    GameObject* outdatedObject = &outdated;
    close.onClick.add([outdatedObject] { outdatedObject->setActive(false); });
    outdated.setActive(false);

    // The client's other references are the objects named like its fields (Pseudo, newPseudo, MustHave,
    // MonClassement, Classement, PanelLowerVersion).
    server.Basique = menu;
    wireByName(s, server);
}

} // namespace tessaro::content
