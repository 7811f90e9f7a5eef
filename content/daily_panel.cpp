/*
 * Builds the daily reward screen, hidden at first: today's reward large, four coming days in a row
 * below it, and a single collect button. The day and gem texts go into two lists of
 * PanelDayliRecompense, matched by position, and the finished panel is handed to the daily reward
 * component at the end.
 */
#include <string>

#include "collection/notif.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "collection/recompense_quotidienne.hpp"
#include "content/economy.hpp"
#include "content/economy_ui.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::content {

using namespace economy;

void buildDailyPanel(Scene& s, recompenseQuotidienne& daily, Deplacemennt& player) {
    GameObject* overlay = s.findAny(names::object::Canvas_Overlay);
    GameObject& shade = screenPanel(s, overlay, names::object::PanelDailyRecompense, kShade);
    auto& panelComponent = shade.addComponent<PanelDayliRecompense>();
    panelComponent.Panel = &shade;
    panelComponent.deplacemennt = &player;
    // Taken at this moment, so the player's main buttons must be set before this function runs.
    panelComponent.menuButtons = player.Boutaons_Principaux;

    auto& card = s.create("Daily card", &shade).addComponent<Image>();
    card.rect = layout({{0.5f, 0.5f}, {0, 0}, {1320, 760}});
    card.color = Color::rgb8(246, 248, 252);
    card.raycastTarget = false;
    panelComponent.thisPanel = &card;
    GameObject& c = card.gameObject();
    label(s, &c, "Daily title", "DAILY REWARD", {{0.5f, 0.91f}, {0, 0}, {1200, 100}}, 72, kInk).bold = true;

    // Today, large; the coming days, smaller, in a row below.
    GameObject& today = panel(s, &c, "Daily today", {{0.5f, 0.66f}, {0, 0}, {460, 240}}, kAccent);
    Text& todayDay = label(s, &today, "Daily day 0", "Day 1", {{0.5f, 0.8f}, {0, 0}, {400, 70}}, 48, kInk);
    todayDay.bold = true;
    gemIcon(s, &today, "Daily today gem", {{0.2f, 0.36f}, {0, 0}, {80, 80}});
    Text& todayGems = label(s, &today, "Daily gems 0", "0", {{0.6f, 0.36f}, {0, 0}, {260, 110}}, 96, kInk);
    todayGems.bold = true;
    // Today is entry 0 in both lists. The loop below must add to both in the same order, so that
    // one index means the same day in each.
    panelComponent.DayNumber.push_back(&todayDay);
    panelComponent.récompenses.push_back(&todayGems);
    // The centres fall at 0.14, 0.38, 0.62 and 0.86 of the card's width. That is about 317 pixels
    // apart on the 1320 card, leaving some 47 between boxes 270 wide.
    for (int i = 1; i <= 4; ++i) {
        std::string n = std::to_string(i);
        GameObject& box = panel(s, &c, "Daily next " + n,
                                {{0.14f + 0.24f * static_cast<float>(i - 1), 0.37f}, {0, 0}, {270, 150}},
                                Color::rgb8(228, 233, 242));
        panelComponent.DayNumber.push_back(
            &label(s, &box, "Daily day " + n, "Day", {{0.5f, 0.75f}, {0, 0}, {250, 50}}, 34, kInk));
        gemIcon(s, &box, "Daily gem " + n, {{0.3f, 0.32f}, {0, 0}, {44, 44}});
        panelComponent.récompenses.push_back(
            &label(s, &box, "Daily gems " + n, "0", {{0.6f, 0.32f}, {0, 0}, {160, 60}}, 44, kInk));
    }
    panelComponent.TimeNextRecompense =
        &label(s, &c, "TimeNextRecompense", "", {{0.5f, 0.215f}, {0, 0}, {1200, 50}}, 32, kInk);
    Button& collect =
        button(s, &c, names::object::DailyClose, "COLLECT", {{0.5f, 0.1f}, {0, 0}, {380, 100}}, kAccent);
    // The click handler outlives this call, so it keeps its own copy of the component's address.
    PanelDayliRecompense* p = &panelComponent;
    collect.onClick.add([p] { p->backDailyRecompense(); });
    // Confirm and back both press the collect button, so leaving by keyboard or gamepad also goes
    // through backDailyRecompense.
    controls(shade, {.defaultButton = &collect, .backButton = &collect});
    shade.setActive(false);

    daily.PanelDailyRecompense = &panelComponent;
    // Each call adds another notif to the daily object, so build this panel once for each one.
    daily.notif_ = &daily.gameObject().addComponent<notif>();
}

} // namespace tessaro::content
