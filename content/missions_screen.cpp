/*
 * Builds the missions screen: a card for the current mission, a card of statistics, and a line
 * about the mission on the pause screen. buildMissionsScreen() finds the GestionMission and passes
 * it to the helpers, which create the widgets and store pointers to them in its fields;
 * statisticsCard() does the same for a Ui_score added to the screen. The labels for figures start
 * empty or at zero, and a press on the missions entry calls the two objects to bring them up to
 * date. The pause screen has to be built first, since its line is attached to it.
 */
#include <string>

#include "collection/skin.hpp"
#include "content/economy.hpp"
#include "content/look.hpp"
#include "content/wallet_copy.hpp"
#include "foundations/names.hpp"
#include "missions/gestion_mission.hpp"
#include "missions/mission_kinds.hpp"
#include "missions/ui_score.hpp"
#include "platform/ui/physics2d.hpp"
#include "run/deplacemennt.hpp"
#include "track/obstacles_pickups.hpp"

namespace tessaro::content {

namespace {

// Not the world's track colour, which has the same name but sits in the nested namespace day.
const Color kTrack = kAccent;                    // a bar's filled part
const Color kCover = Color::rgb8(170, 178, 192); // its part still to fill

// The current mission: its description, progress, reward and claim.
// The reward the mission pays: its caption, the gem and the amount.
void missionReward(Scene& s, GameObject& card, GestionMission& m) {
    label(s, {.parent = &card,
              .name = "Mission reward caption",
              .text = "REWARD",
              .at = {0.5f, 0.4f},
              .size = {400, 50},
              .fontSize = 32,
              .color = kInk});
    // Gem and amount are placed as fractions of this 300 x 70 strip: the gem covers 37 to 83 from
    // its left edge and the amount 95 to 265, so they stay clear of each other.
    GameObject& reward =
        panel(s, {.parent = &card, .name = "Mission reward", .at = {0.5f, 0.3f}, .size = {300, 70}});
    gemIcon(s, {.parent = &reward, .name = "Mission reward gem", .at = {0.2f, 0.5f}, .size = {46, 46}});
    m.O_MissionRécompense = &label(s, {.parent = &reward,
                                       .name = "O_MissionRécompense",
                                       .text = "0",
                                       .at = {0.6f, 0.5f},
                                       .size = {170, 70},
                                       .fontSize = 44,
                                       .color = kInk});
}

// CLAIM, shown once the mission is done: it pays, and the gems burst across the screen.
void claimButton(Scene& s, GameObject& card, GestionMission& m) {
    Button& claim = button(s, {.parent = &card,
                               .name = names::object::Getbutton,
                               .caption = "CLAIM",
                               .at = {0.5f, 0.1f},
                               .size = {320, 90},
                               .color = kAccent});
    // The manager gets the button's object, not the Button, as it is the whole object that is
    // hidden below and shown again.
    m.Getbutton = &claim.gameObject();
    // The handler runs long after this function returns, so it captures a copy of this pointer and
    // nothing local.
    GestionMission* manager = &m;
    claim.onClick.add([manager] {
        // Get() returns nothing used here, so the claim count is read before and after it: the
        // burst plays only if the count changed, and a press that claims nothing shows no gems.
        int before = manager->claims();
        manager->Get();
        if (manager->claims() != before)
            manager->animationEmeraude();
    });
    claim.gameObject().setActive(false);
}

// The flat gem the bursts throw across the screen.
void burstGem(Scene& s, GameObject& screen, GestionMission& m) {
    // Hangs from the screen and not from the card, so its place is the middle of the screen.
    auto& gem =
        gemIcon(s, {.parent = &screen, .name = "Mission burst gem", .at = {0.5f, 0.5f}, .size = {160, 160}});
    // The body and the animation are added before the object is switched off and handed to the
    // manager, which thus receives a complete gem that does not show on the open screen.
    gem.gameObject().addComponent<Rigidbody2D>();
    gem.gameObject().addComponent<EmeraudeAnimation>();
    gem.gameObject().setActive(false);
    m.emeraude = &gem.gameObject();
}

// Fills the card from the title at 0.9 of its height down to CLAIM at 0.1. Heights are fractions
// of 620: CLAIM's centre lies 62 above the bottom edge and the button is 90 tall, which leaves 17
// under it. The helpers called at the end set the manager's remaining widget fields for this
// screen.
void missionCard(Scene& s, GameObject& screen, GestionMission& m) {
    GameObject& card = panel(s, {.parent = &screen,
                                 .name = "Mission card",
                                 .at = {0.27f, 0.45f},
                                 .size = {760, 620},
                                 .portrait = portraitAt({.at = {0.5f, 0.62f}, .size = {760, 620}}),
                                 .color = kCard});
    label(s, {.parent = &card,
              .name = "Mission card title",
              .text = "CURRENT MISSION",
              .at = {0.5f, 0.9f},
              .size = {700, 70},
              .fontSize = 44,
              .color = kInk,
              .bold = true});
    Text& fresh = label(s, {.parent = &card,
                            .name = "newMission",
                            .text = "NEW!",
                            .at = {0.85f, 0.9f},
                            .size = {140, 60},
                            .fontSize = 38,
                            .color = kAccent,
                            .bold = true});
    // Kept as an object, so that the word can be shown and hidden as a whole.
    m.newMission = &fresh.gameObject();
    m.O_MissionDescription = &label(s, {.parent = &card,
                                        .name = "O_MissionDescription",
                                        .text = "",
                                        .at = {0.5f, 0.72f},
                                        .size = {700, 80},
                                        .fontSize = 46,
                                        .color = kInk});
    m.O_MissionProgression_Objectif = &label(s, {.parent = &card,
                                                 .name = "O_MissionProgression_Objectif",
                                                 .text = "",
                                                 .at = {0.5f, 0.55f},
                                                 .size = {500, 90},
                                                 .fontSize = 72,
                                                 .color = kInk,
                                                 .bold = true});
    missionReward(s, card, m);
    claimButton(s, card, m);
    burstGem(s, screen, m);
}

// A statistics bar: the filled track under a cover that shrinks towards the right as the share grows.
GameObject& bar(Scene& s, GameObject& card, const char* caption, float y, Text*& percentage) {
    // The caption is part of each object's name, so the three bars get distinct names; two bars
    // with one caption would share them.
    std::string name = std::string("Statistics ") + caption;
    GameObject& row = panel(s, {.parent = &card, .name = name, .at = {0.5f, y}, .size = {720, 70}});
    label(s, {.parent = &row,
              .name = name + " caption",
              .text = caption,
              .at = {0.14f, 0.5f},
              .size = {200, 60},
              .fontSize = 34,
              .color = kInk})
        .align = TextAlign::Left;
    GameObject& track = panel(
        s,
        {.parent = &row, .name = name + " track", .at = {0.55f, 0.5f}, .size = {400, 34}, .color = kTrack});
    // A child of the track, so its anchor is measured on the track's own 400 x 34 and not on the
    // row.
    GameObject& cover = s.create(name + " bar", &track);
    auto& img = cover.addComponent<Image>();
    // Anchor and pivot both lie on the right edge, which keeps that edge still when the width
    // changes: a cover narrowed from 400 to 300 uncovers the left 100 of the track, a quarter. At
    // its full size, as here, the bar reads as 0%.
    img.rect.anchor = {1, 0.5f};
    img.rect.pivot = {1, 0.5f};
    img.rect.size = {400, 34};
    img.color = kCover;
    img.raycastTarget = false;
    percentage = &label(s, {.parent = &row,
                            .name = name + " percent",
                            .text = "0%",
                            .at = {0.93f, 0.5f},
                            .size = {110, 60},
                            .fontSize = 34,
                            .color = kInk});
    // The cover is returned, not the track: it is the part whose size tells the share, and the
    // label goes out through percentage.
    return cover;
}

// The player's figures and shares.
void statisticsCard(Scene& s, GameObject& screen, Ui_score& stats) {
    // In a portrait window this card is centred at 0.27 of the height and the mission card at
    // 0.62: 672 apart on a 1920 column, so two cards 620 tall keep a gap of 52.
    GameObject& card = panel(s, {.parent = &screen,
                                 .name = names::object::Statistics,
                                 .at = {0.73f, 0.45f},
                                 .size = {760, 620},
                                 .portrait = portraitAt({.at = {0.5f, 0.27f}, .size = {760, 620}}),
                                 .color = kCard});
    label(s, {.parent = &card,
              .name = "Statistics title",
              .text = "STATISTICS",
              .at = {0.5f, 0.9f},
              .size = {700, 70},
              .fontSize = 44,
              .color = kInk,
              .bold = true});
    // Each row holds the address of a pointer field in stats, so the loop can create the label and
    // store it in the right field.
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
        // One step is 0.075 x 620 = 46.5, just over the 46 of a label. The five rows end at 0.48;
        // a sixth would fall at 0.405, still above the SKINS bar, but a seventh at 0.33 would run
        // into it.
        float y = 0.78f - 0.075f * static_cast<float>(i);
        std::string name = std::string("Statistics ") + rows[i].caption;
        label(s, {.parent = &card,
                  .name = name,
                  .text = rows[i].caption,
                  .at = {0.3f, y},
                  .size = {380, 46},
                  .fontSize = 32,
                  .color = kInk})
            .align = TextAlign::Left;
        *rows[i].value = &label(s, {.parent = &card,
                                    .name = name + " value",
                                    .text = "0",
                                    .at = {0.78f, y},
                                    .size = {260, 46},
                                    .fontSize = 34,
                                    .color = kInk});
        (*rows[i].value)->align = TextAlign::Right;
        (*rows[i].value)->bold = true;
    }
    // The percentage argument is a reference to the field itself, so each call fills two fields:
    // the cover and its label.
    stats.SkinProgression = &bar(s, card, "SKINS", 0.3f, stats.SkinGlobalProgression);
    stats.MissionProgression = &bar(s, card, "MISSIONS", 0.19f, stats.MissionProgressionPourcentage);
    stats.GlobalProgression = &bar(s, card, "OVERALL", 0.08f, stats.PourcentageGlobalProgression);
}

// The pause screen's line about the current mission.
void pauseLine(Scene& s, GestionMission& m) {
    // Found by name, so the pause screen must already be built; without it the line is left out
    // and the P_ fields are not set here.
    GameObject* pause = s.findAny(names::object::Hud_Pause);
    if (!pause)
        return;
    // The portrait size is the landscape one times 0.8 on both sides (1300 to 1040, 100 to 80), so
    // the line keeps its proportions.
    GameObject& line =
        panel(s, {.parent = pause,
                  .name = "Pause mission",
                  .at = {0.5f, 0.1f},
                  .size = {1300, 100},
                  .portrait = portraitShrunk({.at = {0.5f, 0.1f}, .size = {1040, 80}}, {1300, 100}),
                  .color = {1, 1, 1, 0.12f}});
    m.P_MissionDescription = &label(s, {.parent = &line,
                                        .name = "P_MissionDescription",
                                        .text = "",
                                        .at = {0.35f, 0.5f},
                                        .size = {760, 70},
                                        .fontSize = 40,
                                        .color = kSoft});
    m.P_MissionProgression_Objectif = &label(s, {.parent = &line,
                                                 .name = "P_MissionProgression_Objectif",
                                                 .text = "",
                                                 .at = {0.77f, 0.5f},
                                                 .size = {260, 70},
                                                 .fontSize = 40,
                                                 .color = kSoft});
    gemIcon(s, {.parent = &line, .name = "Pause mission gem", .at = {0.89f, 0.5f}, .size = {40, 40}});
    m.P_MissionRécompense = &label(s, {.parent = &line,
                                       .name = "P_MissionRécompense",
                                       .text = "",
                                       .at = {0.95f, 0.5f},
                                       .size = {120, 70},
                                       .fontSize = 40,
                                       .color = kSoft});
}

} // namespace

// Without a GestionMission nothing is built. The player may be missing: it is passed on as null
// and tested before its object is taken.
void buildMissionsScreen(Scene& s, GameObject& screen, Button&) {
    GestionMission* m = named<GestionMission>(s, names::object::Missions);
    Deplacemennt* player = named<Deplacemennt>(s, names::object::Cube);
    if (!m)
        return;
    m->PlayerScript = player;
    m->HUD_Basique = s.findAny(names::object::HUD_Principale);
    // In a portrait window a column: the title, the mission, the statistics under it.
    screen.getComponent<Widget>()->rect.portrait.frame = kColumn;
    titleInPortrait(s, screen, {.at = {0.5f, 0.9f}, .size = {900, 140}});
    walletCopy(s, screen, "Missions wallet"); // under the reward's gems that fly to it
    missionCard(s, screen, *m);
    pauseLine(s, *m);

    // The four kinds, disabled until the manager enables the current one.
    GameObject& kinds = s.create("Mission kinds");
    // Shares one object with the four kinds, and links them to the player's object and the
    // manager.
    auto& links = kinds.addComponent<PlayerGestion>();
    links.Player = player ? &player->gameObject() : nullptr;
    links.gestionMission = m;
    // The manager keeps a pointer to each kind, through which it can enable one. A further kind
    // needs a field here and a place in the list below, or it would start enabled.
    m->missionC = &kinds.addComponent<MissionC>();
    m->missionCP = &kinds.addComponent<MissionCP>();
    m->missionGP = &kinds.addComponent<MissionGP>();
    m->missionG = &kinds.addComponent<MissionG>();
    m->missionG->PlayerScript = player;
    m->missionG->gestionMission = m;
    for (Component* c :
         std::initializer_list<Component*>{m->missionC, m->missionCP, m->missionGP, m->missionG})
        c->setEnabled(false);

    // Added to the screen itself, and filled by statisticsCard() before the entry's handler can
    // use it.
    auto& stats = screen.addComponent<Ui_score>();
    stats.skin = named<Skin>(s, names::object::SkinShop);
    statisticsCard(s, screen, stats);

    Ui_score* panelStats = &stats;
    // The handler refreshes the mission first, then the statistics, at each press. It captures
    // pointers to the two components, so both must last as long as the button.
    if (Button* entry = named<Button>(s, names::object::MissionsButton))
        entry->onClick.add([m, panelStats] {
            m->AffichageMissionHUD();
            panelStats->SetScrore();
        });
}

} // namespace tessaro::content
