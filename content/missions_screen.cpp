#include <string>

#include "collection/skin.hpp"
#include "content/economy.hpp"
#include "content/economy_ui.hpp"
#include "content/wallet_copy.hpp"
#include "foundations/names.hpp"
#include "missions/gestion_mission.hpp"
#include "missions/mission_kinds.hpp"
#include "missions/ui_score.hpp"
#include "platform/ui/physics2d.hpp"
#include "run/deplacemennt.hpp"
#include "track/obstacles_pickups.hpp"

namespace tessaro::content {

using namespace economy;

namespace {

const Color kTrack = Color::rgb8(255, 166, 43);  // a bar's filled part
const Color kCover = Color::rgb8(170, 178, 192); // its part still to fill

// The current mission: its description, progress, reward and claim.
void missionCard(Scene& s, GameObject& screen, GestionMission& m) {
    GameObject& card = panel(s, &screen, "Mission card", {{0.27f, 0.45f}, {0, 0}, {760, 620}}, kCard);
    card.getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.62f}, {0, 0}, {760, 620}});
    label(s, &card, "Mission card title", "CURRENT MISSION", {{0.5f, 0.9f}, {0, 0}, {700, 70}}, 44, kInk)
        .bold = true;
    Text& fresh = label(s, &card, "newMission", "NEW!", {{0.85f, 0.9f}, {0, 0}, {140, 60}}, 38, kAccent);
    fresh.bold = true;
    m.newMission = &fresh.gameObject();
    m.O_MissionDescription =
        &label(s, &card, "O_MissionDescription", "", {{0.5f, 0.72f}, {0, 0}, {700, 80}}, 46, kInk);
    m.O_MissionProgression_Objectif =
        &label(s, &card, "O_MissionProgression_Objectif", "", {{0.5f, 0.55f}, {0, 0}, {500, 90}}, 72, kInk);
    m.O_MissionProgression_Objectif->bold = true;
    label(s, &card, "Mission reward caption", "REWARD", {{0.5f, 0.4f}, {0, 0}, {400, 50}}, 32, kInk);
    GameObject& reward = panel(s, &card, "Mission reward", {{0.5f, 0.3f}, {0, 0}, {300, 70}});
    gemIcon(s, &reward, "Mission reward gem", {{0.2f, 0.5f}, {0, 0}, {46, 46}});
    m.O_MissionRécompense =
        &label(s, &reward, "O_MissionRécompense", "0", {{0.6f, 0.5f}, {0, 0}, {170, 70}}, 44, kInk);
    Button& claim =
        button(s, &card, names::object::Getbutton, "CLAIM", {{0.5f, 0.1f}, {0, 0}, {320, 90}}, kAccent);
    m.Getbutton = &claim.gameObject();
    GestionMission* manager = &m;
    claim.onClick.add([manager] {
        int before = manager->claims();
        manager->Get();
        if (manager->claims() != before)
            manager->animationEmeraude();
    });
    claim.gameObject().setActive(false);

    // The flat gem the bursts throw across the screen.
    auto& gem = gemIcon(s, &screen, "Mission burst gem", {{0.5f, 0.5f}, {0, 0}, {160, 160}});
    gem.gameObject().addComponent<Rigidbody2D>();
    gem.gameObject().addComponent<EmeraudeAnimation>();
    gem.gameObject().setActive(false);
    m.emeraude = &gem.gameObject();
}

// A statistics bar: the filled track under a cover that shrinks towards the right as the share grows.
GameObject& bar(Scene& s, GameObject& card, const char* caption, float y, Text*& percentage) {
    std::string name = std::string("Statistics ") + caption;
    GameObject& row = panel(s, &card, name, {{0.5f, y}, {0, 0}, {720, 70}});
    label(s, &row, name + " caption", caption, {{0.14f, 0.5f}, {0, 0}, {200, 60}}, 34, kInk).align =
        TextAlign::Left;
    GameObject& track = panel(s, &row, name + " track", {{0.55f, 0.5f}, {0, 0}, {400, 34}}, kTrack);
    GameObject& cover = s.create(name + " bar", &track);
    auto& img = cover.addComponent<Image>();
    img.rect.anchor = {1, 0.5f};
    img.rect.pivot = {1, 0.5f};
    img.rect.size = {400, 34};
    img.color = kCover;
    img.raycastTarget = false;
    percentage = &label(s, &row, name + " percent", "0%", {{0.93f, 0.5f}, {0, 0}, {110, 60}}, 34, kInk);
    return cover;
}

// The player's figures and shares.
void statisticsCard(Scene& s, GameObject& screen, Ui_score& stats) {
    GameObject& card =
        panel(s, &screen, names::object::Statistics, {{0.73f, 0.45f}, {0, 0}, {760, 620}}, kCard);
    card.getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.27f}, {0, 0}, {760, 620}});
    label(s, &card, "Statistics title", "STATISTICS", {{0.5f, 0.9f}, {0, 0}, {700, 70}}, 44, kInk).bold =
        true;
    struct Row {
        const char* caption;
        Text** value;
    };
    const Row rows[] = {{"BEST SCORE", &stats.HighScore},
                        {"GAMES", &stats.NombredeGame},
                        {"AVERAGE SCORE", &stats.Moyenne},
                        {"GEMS COLLECTED", &stats.GemmesCollected},
                        {"TOTAL SCORE", &stats.TotalScore}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        float y = 0.78f - 0.075f * static_cast<float>(i);
        std::string name = std::string("Statistics ") + rows[i].caption;
        label(s, &card, name, rows[i].caption, {{0.3f, y}, {0, 0}, {380, 46}}, 32, kInk).align =
            TextAlign::Left;
        *rows[i].value = &label(s, &card, name + " value", "0", {{0.78f, y}, {0, 0}, {260, 46}}, 34, kInk);
        (*rows[i].value)->align = TextAlign::Right;
        (*rows[i].value)->bold = true;
    }
    stats.SkinProgression = &bar(s, card, "SKINS", 0.3f, stats.SkinGlobalProgression);
    stats.MissionProgression = &bar(s, card, "MISSIONS", 0.19f, stats.MissionProgressionPourcentage);
    stats.GlobalProgression = &bar(s, card, "OVERALL", 0.08f, stats.PourcentageGlobalProgression);
}

// The pause screen's line about the current mission.
void pauseLine(Scene& s, GestionMission& m) {
    GameObject* pause = s.findAny(names::object::Hud_Pause);
    if (!pause)
        return;
    GameObject& line =
        panel(s, pause, "Pause mission", {{0.5f, 0.1f}, {0, 0}, {1300, 100}}, {1, 1, 1, 0.12f});
    line.getComponent<Widget>()->rect.portrait =
        portraitShrunk({{0.5f, 0.1f}, {0, 0}, {1040, 80}}, {1300, 100});
    m.P_MissionDescription =
        &label(s, &line, "P_MissionDescription", "", {{0.35f, 0.5f}, {0, 0}, {760, 70}}, 40, kSoft);
    m.P_MissionProgression_Objectif =
        &label(s, &line, "P_MissionProgression_Objectif", "", {{0.77f, 0.5f}, {0, 0}, {260, 70}}, 40, kSoft);
    gemIcon(s, &line, "Pause mission gem", {{0.89f, 0.5f}, {0, 0}, {40, 40}});
    m.P_MissionRécompense =
        &label(s, &line, "P_MissionRécompense", "", {{0.95f, 0.5f}, {0, 0}, {120, 70}}, 40, kSoft);
}

} // namespace

void buildMissionsScreen(Scene& s, GameObject& screen, Button&) {
    GestionMission* m = named<GestionMission>(s, names::object::Missions);
    Deplacemennt* player = named<Deplacemennt>(s, names::object::Cube);
    if (!m)
        return;
    m->PlayerScript = player;
    m->HUD_Basique = s.findAny(names::object::HUD_Principale);
    // In a portrait window a column: the title, the mission, the statistics under it.
    screen.getComponent<Widget>()->rect.portrait.frame = {1080, 1920};
    if (GameObject* title = s.findAny(std::string(names::object::HUD_Mission) + " title"))
        title->getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.9f}, {0, 0}, {900, 140}});
    walletCopy(s, screen, "Missions wallet"); // under the reward's gems that fly to it
    missionCard(s, screen, *m);
    pauseLine(s, *m);

    // The four kinds, disabled until the manager enables the current one.
    GameObject& kinds = s.create("Mission kinds");
    auto& links = kinds.addComponent<PlayerGestion>();
    links.Player = player ? &player->gameObject() : nullptr;
    links.gestionMission = m;
    m->missionC = &kinds.addComponent<MissionC>();
    m->missionCP = &kinds.addComponent<MissionCP>();
    m->missionGP = &kinds.addComponent<MissionGP>();
    m->missionG = &kinds.addComponent<MissionG>();
    m->missionG->PlayerScript = player;
    m->missionG->gestionMission = m;
    for (Component* c :
         std::initializer_list<Component*>{m->missionC, m->missionCP, m->missionGP, m->missionG})
        c->setEnabled(false);

    auto& stats = screen.addComponent<Ui_score>();
    stats.skin = named<Skin>(s, names::object::SkinShop);
    statisticsCard(s, screen, stats);

    Ui_score* panelStats = &stats;
    if (Button* entry = named<Button>(s, names::object::MissionsButton))
        entry->onClick.add([m, panelStats] {
            m->AffichageMissionHUD();
            panelStats->SetScrore();
        });
}

} // namespace tessaro::content
