#include "content/leaderboard_ui.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"

namespace tessaro::content {

namespace {
// The pseudo prompt, shown at start when the player has none.
void pseudoPrompt(Scene& s, GameObject* root, GameObject* menu, ConnexionServer* client) {
    using namespace names::object;
    GameObject& prompt = screenPanel(s, root, Pseudo, kShade, kColumn);
    label(s, {.parent = &prompt,
              .name = "Pseudo title",
              .text = "CHOOSE YOUR PSEUDO",
              .at = {0.5f, 0.75f},
              .size = {1200, 120},
              .portrait = portraitAt({.at = {0.5f, 0.75f}, .size = {1000, 120}}),
              .fontSize = 80,
              .color = kSoft,
              .bold = true});
    GameObject& fieldObject = s.create(newPseudo, &prompt);
    auto& field = fieldObject.addComponent<InputField>();
    field.rect = layout({.at = {0.5f, 0.55f}, .size = {800, 110}});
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
    Button& confirm = button(s, {.parent = &prompt,
                                 .name = PseudoConfirm,
                                 .caption = "OK",
                                 .at = {0.5f, 0.36f},
                                 .size = {360, 120},
                                 .color = kAccent});
    // Which rule the pseudo breaks, set by the client when it shows (here the longest of its lines).
    Text& refused = label(s, {.parent = &prompt,
                              .name = MustHave,
                              .text = leaderboard::pseudoMessage(leaderboard::PseudoProblem::TakenOnServer),
                              .at = {0.5f, 0.22f},
                              .size = {1400, 70},
                              .portrait = portraitAt({.at = {0.5f, 0.22f}, .size = {1000, 70}}),
                              .fontSize = 40,
                              .color = kWarn});
    refused.gameObject().setActive(false);
    confirm.onClick.add([client] { client->CreatePseudo(); });
    // Putting the choice off: the game goes on without the leaderboard, and asks again next time.
    Button& later = button(s, {.parent = &prompt,
                               .name = PseudoLater,
                               .caption = "LATER",
                               .at = {0.5f, 0.1f},
                               .size = {300, 90},
                               .color = kSoft});
    controls(prompt, {.defaultButton = &confirm, .backButton = &later});
    GameObject* promptObject = &prompt;
    later.onClick.add([promptObject, client, menu] {
        client->showPseudoProblem(leaderboard::PseudoProblem::None);
        promptObject->setActive(false);
        menu->setActive(true);
    });
    prompt.setActive(false);
}

// The update-required panel.
void updatePanel(Scene& s, GameObject* root, ConnexionServer* client) {
    GameObject& outdated = screenPanel(s, root, "PanelLowerVersion", kShade, kColumn);
    label(s, {.parent = &outdated,
              .name = "PanelLowerVersion title",
              .text = "A NEW VERSION IS OUT",
              .at = {0.5f, 0.68f},
              .size = {1300, 120},
              .portrait = portraitAt({.at = {0.5f, 0.68f}, .size = {1000, 120}}),
              .fontSize = 80,
              .color = kSoft,
              .bold = true});
    label(s, {.parent = &outdated,
              .name = "PanelLowerVersion text",
              .text = "Update the game to play online",
              .at = {0.5f, 0.54f},
              .size = {1300, 70},
              .portrait = portraitAt({.at = {0.5f, 0.54f}, .size = {1000, 70}}),
              .fontSize = 44,
              .color = kSoft});
    Button& update = button(s, {.parent = &outdated,
                                .name = "PanelLowerVersion update",
                                .caption = "UPDATE",
                                .at = {0.5f, 0.38f},
                                .size = {420, 120},
                                .color = kAccent});
    update.onClick.add([client] { client->openUrl(); });
    Button& close = button(s, {.parent = &outdated,
                               .name = "PanelLowerVersion later",
                               .caption = "LATER",
                               .at = {0.5f, 0.24f},
                               .size = {300, 90},
                               .color = kSoft});
    controls(outdated, {.defaultButton = &update, .backButton = &close});
    GameObject* outdatedObject = &outdated;
    close.onClick.add([outdatedObject] { outdatedObject->setActive(false); });
    outdated.setActive(false);
}
} // namespace

void buildLeaderboardUi(Scene& s, ConnexionServer& server) {
    using namespace names::object;
    GameObject* root = s.findAny(Canvas_Principale);
    GameObject* menu = s.findAny(HUD_Principale);
    ConnexionServer* client = &server;
    pseudoPrompt(s, root, menu, client);
    // The rank under the menu's records.
    label(s, {.parent = menu,
              .name = MonClassement,
              .text = "",
              .at = {0.12f, 0.47f},
              .size = {380, 70},
              .portrait = portraitAt({.at = {0.5f, 0.625f}, .size = {380, 70}}),
              .fontSize = 44,
              .color = kInk});

    // The leaderboard entry: opens the screen when a table has arrived, otherwise uploads first. It shows
    // only once the player has 10 games and a table arrived.
    if (auto* entry = named<Button>(s, RankingButton)) {
        entry->onClick.add([client] { client->TryConnect(); });
        entry->gameObject().setActive(false);
        server.ButtonScoreBoard = &entry->gameObject();
    }

    updatePanel(s, root, client);

    // The client's other references are the objects named like its fields (Pseudo, newPseudo, MustHave,
    // MonClassement, Classement, PanelLowerVersion).
    server.Basique = menu;
    wireByName(s, server);
}

} // namespace tessaro::content
