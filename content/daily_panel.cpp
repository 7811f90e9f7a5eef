/*
 * Builds the daily reward window: a shade over the whole screen and on it a card with today's
 * reward, four smaller boxes for the coming days, a line for the time to the next reward and a
 * COLLECT button. todayBox and comingDays append their labels to two parallel lists of the panel
 * component, which is handed to the daily reward logic at the end. The window is left hidden.
 */
#include <string>

#include "collection/notif.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "collection/recompense_quotidienne.hpp"
#include "content/economy.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::content {

namespace {
// Today, large.
void todayBox(Scene& s, GameObject& c, PanelDayliRecompense& panelComponent) {
    // On the 760 px high card this box spans about 382 to 622 px from the bottom, between the
    // title (from 642) and the row of coming days (up to 356).
    GameObject& today = panel(
        s, {.parent = &c, .name = "Daily today", .at = {0.5f, 0.66f}, .size = {460, 240}, .color = kAccent});
    Text& todayDay = label(s, {.parent = &today,
                               .name = "Daily day 0",
                               .text = "Day 1",
                               .at = {0.5f, 0.8f},
                               .size = {400, 70},
                               .fontSize = 48,
                               .color = kInk,
                               .bold = true});
    // The gem spans 52 to 132 px of the 460 px box and the number's label 146 to 406, so the two
    // do not meet.
    gemIcon(s, {.parent = &today, .name = "Daily today gem", .at = {0.2f, 0.36f}, .size = {80, 80}});
    Text& todayGems = label(s, {.parent = &today,
                                .name = "Daily gems 0",
                                .text = "0",
                                .at = {0.6f, 0.36f},
                                .size = {260, 110},
                                .fontSize = 96,
                                .color = kInk,
                                .bold = true});
    // Both lists grow together: the same index in each belongs to the same box. Today has to be
    // index 0, so this runs before comingDays.
    panelComponent.DayNumber.push_back(&todayDay);
    panelComponent.récompenses.push_back(&todayGems);
}

// The coming days, smaller, in a row below.
void comingDays(Scene& s, GameObject& c, PanelDayliRecompense& panelComponent) {
    // Starts at 1 because today holds index 0; the number in the object names thus equals the
    // index in the lists.
    for (int i = 1; i <= 4; ++i) {
        std::string n = std::to_string(i);
        // The centres fall at 0.14, 0.38, 0.62 and 0.86 of the card. On its 1320 px a step is
        // 316.8, which leaves 46.8 px between boxes 270 wide.
        GameObject& box = panel(s, {.parent = &c,
                                    .name = "Daily next " + n,
                                    .at = {0.14f + 0.24f * static_cast<float>(i - 1), 0.37f},
                                    .size = {270, 150},
                                    .color = Color::rgb8(228, 233, 242)});
        panelComponent.DayNumber.push_back(&label(s, {.parent = &box,
                                                      .name = "Daily day " + n,
                                                      .text = "Day",
                                                      .at = {0.5f, 0.75f},
                                                      .size = {250, 50},
                                                      .fontSize = 34,
                                                      .color = kInk}));
        gemIcon(s, {.parent = &box, .name = "Daily gem " + n, .at = {0.3f, 0.32f}, .size = {44, 44}});
        panelComponent.récompenses.push_back(&label(s, {.parent = &box,
                                                        .name = "Daily gems " + n,
                                                        .text = "0",
                                                        .at = {0.6f, 0.32f},
                                                        .size = {160, 60},
                                                        .fontSize = 44,
                                                        .color = kInk}));
    }
}
} // namespace

void buildDailyPanel(Scene& s, recompenseQuotidienne& daily, Deplacemennt& player) {
    GameObject* overlay = s.findAny(names::object::Canvas_Overlay);
    // No portrait frame is given, so a portrait window shrinks the landscape layout: the card,
    // 1320 wide, would not fit a column of 1080.
    GameObject& shade = screenPanel(s, overlay, names::object::PanelDailyRecompense, kShade);
    auto& panelComponent = shade.addComponent<PanelDayliRecompense>();
    // Panel is the whole shade, while thisPanel below is the card alone.
    panelComponent.Panel = &shade;
    panelComponent.deplacemennt = &player;
    // Read at this moment, so the player's buttons have to be set before this function is called.
    panelComponent.menuButtons = player.Boutaons_Principaux;

    Image& card = image(s, {.parent = &shade,
                            .name = "Daily card",
                            .size = {1320, 760},
                            .color = Color::rgb8(246, 248, 252),
                            .raycastTarget = false});
    panelComponent.thisPanel = &card;
    GameObject& c = card.gameObject();
    label(s, {.parent = &c,
              .name = "Daily title",
              .text = "DAILY REWARD",
              .at = {0.5f, 0.91f},
              .size = {1200, 100},
              .fontSize = 72,
              .color = kInk,
              .bold = true});

    // Today, large; the coming days, smaller, in a row below.
    todayBox(s, c, panelComponent);
    comingDays(s, c, panelComponent);
    // Sits between the row of boxes, which ends 206 px above the card's bottom, and the button,
    // whose top is at 126.
    panelComponent.TimeNextRecompense = &label(s, {.parent = &c,
                                                   .name = "TimeNextRecompense",
                                                   .text = "",
                                                   .at = {0.5f, 0.215f},
                                                   .size = {1200, 50},
                                                   .fontSize = 32,
                                                   .color = kInk});
    Button& collect = button(s, {.parent = &c,
                                 .name = names::object::DailyClose,
                                 .caption = "COLLECT",
                                 .at = {0.5f, 0.1f},
                                 .size = {380, 100},
                                 .color = kAccent});
    // The handler outlives this function, so it carries its own copy of the pointer. The component
    // is on the shade, an ancestor of the button.
    PanelDayliRecompense* p = &panelComponent;
    collect.onClick.add([p] { p->backDailyRecompense(); });
    // Confirm and back both press COLLECT, so the keyboard and the gamepad leave the window
    // through the same handler as a click.
    controls(shade, {.defaultButton = &collect, .backButton = &collect});
    shade.setActive(false);

    daily.PanelDailyRecompense = &panelComponent;
    // The notif goes on the daily object rather than in the window, so hiding the shade does not
    // deactivate it. Each call adds another one, so build the window once.
    daily.notif_ = &daily.gameObject().addComponent<notif>();
}

} // namespace tessaro::content
