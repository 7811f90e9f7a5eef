/*
 * Builds the background music object and fills the settings screen with rows of captions and
 * controls. The builders here make widgets and hand their pointers to components: OptionMenu holds
 * the sensitivity bar and the switches, and each ChangeVolume ties one slider to one audio source.
 * Those components sit on the main canvas, while the widgets sit under the screen. Order matters:
 * the audio sources, the main canvas and the SETTINGS button are looked up by name, so they must
 * exist before the screen is filled.
 */
#include "content/settings_screen.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "content/wallet_copy.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/audio.hpp"
#include "shell/change_volume.hpp"
#include "shell/music.hpp"
#include "shell/option_menu.hpp"
#include "shell/reinitialisation.hpp"

namespace tessaro::content {

namespace {

// One line of the screen: its caption on the left, its control placed by the caller.
GameObject& row(Scene& s, GameObject& screen, std::string_view name, std::string_view caption, float y) {
    // The panel takes the name with " row" added, which leaves the plain name to the control
    // inside it, so a lookup by that name finds the control.
    GameObject& r = panel(s, {.parent = &screen,
                              .name = std::string(name) + " row",
                              .at = {0.5f, y},
                              .size = {1100, 88},
                              .color = kCard});
    // In a row 1100 wide the caption is centred at 297 and spans 27 to 567. A slider, centred at
    // 825 and 440 wide, starts at 605, clear of it.
    Text& t = label(s, {.parent = &r,
                        .name = std::string(name) + " caption",
                        .text = caption,
                        .at = {0.27f, 0.5f},
                        .size = {540, 80},
                        .fontSize = 44,
                        .color = kInk});
    t.align = TextAlign::Left;
    return r;
}

Slider& slider(Scene& s, GameObject& parent, std::string_view name) {
    auto& sl = s.create(std::string(name), &parent).addComponent<Slider>();
    sl.rect = layout({.at = {0.75f, 0.5f}, .size = {440, 56}});
    sl.color = kAccent;
    return sl;
}
} // namespace

void buildMusic(Scene& s) {
    GameObject& o = s.create(names::object::Music);
    auto& player = o.addComponent<AudioSource>();
    player.loop = true;
    player.channel = AudioChannel::Music;
    auto& m = o.addComponent<music>();
    m.audioSource = &player;
    m.musique = {names::clip::musique1, names::clip::musique2, names::clip::musique3};
}

namespace {
// The four switches, a row each under the sensitivity.
void switchRows(Scene& s, GameObject& screen, OptionMenu& menu) {
    using namespace names::object;
    // The pointer to member says which OptionMenu field receives the toggle, so one loop can fill
    // four different fields.
    struct Switch {
        Toggle* OptionMenu::*field;
        const char* name;
        const char* caption;
        float y;
    };
    // Heights go down by 0.1, from 0.655 to 0.355, between the sensitivity at 0.755 and the music
    // at 0.255. A fifth switch needs a free height, so the rows below would have to move.
    const Switch kSwitches[] = {{&OptionMenu::sound, SettingsSound, "SOUND", 0.655f},
                                {&OptionMenu::pausefinger, HoldToPlay, "HOLD TO PLAY", 0.555f},
                                {&OptionMenu::inverted, InvertedSteering, "INVERTED STEERING", 0.455f},
                                {&OptionMenu::showFps, ShowFps, "SHOW FPS", 0.355f}};
    // Each pass makes the row first, since the toggle needs it as its parent, then stores the
    // toggle's address: the first pass sets menu.sound.
    for (const Switch& w : kSwitches)
        menu.*w.field = &toggle(s, {.parent = &row(s, screen, w.name, w.caption, w.y),
                                    .name = w.name,
                                    .at = {0.9f, 0.5f},
                                    .size = {72, 72},
                                    .color = kInk});
}

// Erasing asks first: it cannot be undone.
void eraseButtonAndQuestion(Scene& s, GameObject& screen, GameObject& host, OptionMenu& menu) {
    using namespace names::object;
    auto& eraser = host.addComponent<reinitialisation>();
    Button& erase = button(s, {.parent = &screen,
                               .name = EraseProgress,
                               .caption = "ERASE ALL PROGRESS",
                               .at = {0.5f, 0.058f},
                               .size = {520, 86},
                               .color = kWarn});
    // The question is a child of the settings screen, so it disappears with it, but its own active
    // flag stays as it was.
    GameObject& confirm = screenPanel(s, &screen, EraseConfirm, kShade);
    GameObject& box =
        panel(s, {.parent = &confirm, .name = "Erase box", .size = {1300, 520}, .color = kDialog});
    label(s, {.parent = &box,
              .name = "Erase question",
              .text = "ERASE ALL PROGRESS?",
              .at = {0.5f, 0.78f},
              .size = {1200, 120},
              .fontSize = 80,
              .color = kSoft,
              .bold = true});
    label(s, {.parent = &box,
              .name = "Erase warning",
              .text = "Gems, skins, scores and settings are lost for good.",
              .at = {0.5f, 0.56f},
              .size = {1200, 70},
              .fontSize = 44,
              .color = kSoft});
    Button& yes = button(s, {.parent = &box,
                             .name = EraseYes,
                             .caption = "ERASE",
                             .at = {0.3f, 0.22f},
                             .size = {340, 110},
                             .color = kWarn});
    Button& no = button(s, {.parent = &box,
                            .name = EraseNo,
                            .caption = "CANCEL",
                            .at = {0.7f, 0.22f},
                            .size = {340, 110},
                            .color = kSoft});
    // CANCEL is both the default and the back button, so neither a hasty confirm nor a step back
    // erases anything.
    controls(confirm, {.defaultButton = &no, .backButton = &no});
    confirm.setActive(false);
    GameObject* panelObject = &confirm;
    erase.onClick.add([panelObject] { panelObject->setActive(true); });
    // Without this, a question left up when the screen was closed would be there at the next
    // opening. It needs menu.openButton, which the caller sets before calling here.
    if (menu.openButton) // the screen always opens without the question
        menu.openButton->onClick.add([panelObject] { panelObject->setActive(false); });
    no.onClick.add([panelObject] { panelObject->setActive(false); });
    // Progress is erased from this handler alone; the ERASE ALL PROGRESS button only shows the
    // question. The reference is to the component on the host, not to a local, so it outlives this
    // function.
    yes.onClick.add([&eraser] { eraser.Réinitialiser(); });
}
} // namespace

void buildSettingsScreen(Scene& s, GameObject& screen, Button&) {
    using namespace names::object;
    // A column of rows: in a portrait window, a tall frame just wide enough for them.
    screen.getComponent<Widget>()->rect.portrait.frame = {1160, 2062};
    // The components sit on the main canvas, which is never hidden: their start steps run with the scene.
    GameObject& host = *s.findAny(Canvas_Principale);
    // The menu is made first because the switches and the erase question both work on it: one
    // fills its fields, the other reads its open button.
    auto& menu = host.addComponent<OptionMenu>();
    menu.openButton = named<Button>(s, SettingsButton);

    // Seven rows a tenth of the frame apart, under the title and over the erase button.
    GameObject& sens = row(s, screen, Sensitivity, "SENSITIVITY", 0.755f);
    auto& bar = s.create(Sensitivity, &sens).addComponent<Scrollbar>();
    bar.rect = layout({.at = {0.68f, 0.5f}, .size = {380, 50}});
    bar.color = kAccent;
    bar.size = 0.12f;
    // 51 stops leave 50 equal steps over a span of 5, which is 0.1 a step. A change of the range
    // needs a new count: 1 to 11 by tenths would take 101.
    bar.numberOfSteps = 51; // sensitivities 1 to 6 by tenths
    menu.sensivity = &bar;
    // The value stands to the right of the bar: the bar ends at 938 of the row's 1100, and this
    // label starts at 963. It is empty until the menu writes to it.
    menu.textSensivity = &label(s, {.parent = &sens,
                                    .name = "textSensivity",
                                    .text = "",
                                    .at = {0.93f, 0.5f},
                                    .size = {120, 80},
                                    .fontSize = 44,
                                    .color = kInk});

    switchRows(s, screen, menu);

    // Two components of the same type share the host, told apart only by their slider, source and
    // key. Keep the three together, or one slider would act on the other's sound.
    auto& musicLevel = host.addComponent<ChangeVolume>();
    musicLevel.Volume = &slider(s, row(s, screen, MusicVolume, "MUSIC", 0.255f), MusicVolume);
    musicLevel.audioSource = named<AudioSource>(s, Music);
    musicLevel.key = keys::MusicVolume;
    auto& effectsLevel = host.addComponent<ChangeVolume>();
    effectsLevel.Volume = &slider(s, row(s, screen, EffectsVolume, "EFFECTS", 0.155f), EffectsVolume);
    effectsLevel.audioSource = named<AudioSource>(s, Cube); // the splash: an effect like the others
    effectsLevel.key = keys::EffectsVolume;

    walletCopy(s, screen, "Settings wallet");

    eraseButtonAndQuestion(s, screen, host, menu);
}

} // namespace tessaro::content
