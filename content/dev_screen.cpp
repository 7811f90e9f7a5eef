/*
 * Builds a screen that recolours the running world and sets the gem count, together with the menu
 * button that opens it. The Dev component on the screen does the work: it receives the decor's own
 * material pointers, the colour picker and the wallet field, and the buttons only call its
 * methods. The decor must have its materials before buildDevScreen runs, because the pointers are
 * copied once.
 */
#include "content/dev_screen.hpp"

#include "content/builders.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"
#include "run/gestion_flou.hpp"
#include "track/changement_decore.hpp"
#include "track/dev.hpp"

namespace tessaro::content {

namespace {
// The parts whose colour the tool edits, one button each.
void partButtons(Scene& s, GameObject& screen, Dev& dev) {
    using namespace names::object;
    GameObject& parts = panel(
        s,
        {.parent = &screen, .name = "Dev parts", .at = {0.13f, 0.5f}, .size = {400, 800}, .color = kDialog});
    label(s, {.parent = &parts,
              .name = "Dev parts title",
              .text = "COLOUR OF",
              .at = {0.5f, 0.93f},
              .size = {380, 70},
              .fontSize = 40,
              .color = kSoft,
              .bold = true});
    struct Part {
        const char* name;
        const char* caption;
        void (Dev::*select)();
    };
    const Part kParts[] = {{DevBordure, "BORDER", &Dev::ChangeBordure},
                           {DevGround, "GROUND", &Dev::ChangeGround},
                           {DevBatiment, "BUILDINGS", &Dev::ChangeBatiment},
                           {DevObsacle, "OBSTACLES", &Dev::ChangeObsacle},
                           {DevUnderGround, "UNDERGROUND", &Dev::ChangeUnderGround},
                           {DevSky, "SKY", &Dev::ChangeSky}};
    // Heights are fractions of the 800 high panel, so a step of 0.125 is 100 and leaves 10 between
    // buttons of 90. The six rows go from 0.8 down to 0.175; a seventh at 0.05 would stick out of
    // the panel by 5.
    float y = 0.8f;
    for (const Part& part : kParts) {
        Button& b = button(s, {.parent = &parts,
                               .name = part.name,
                               .caption = part.caption,
                               .at = {0.5f, y},
                               .size = {330, 90},
                               .color = kSoft});
        // Copied out of the table because kParts is gone when this function returns, while the
        // handler lives on with the button.
        auto select = part.select;
        b.onClick.add([&dev, select] { (dev.*select)(); });
        y -= 0.125f;
    }
}

// The colour picker, and the wallet's amount to set.
void pickerAndWallet(Scene& s, GameObject& screen, Dev& dev, Deplacemennt& p) {
    using namespace names::object;
    GameObject& card = panel(s, {.parent = &screen,
                                 .name = "Dev picker card",
                                 .at = {0.72f, 0.55f},
                                 .size = {760, 560},
                                 .color = kDialog});
    auto& picker = s.create(DevPicker, &card).addComponent<ColorPicker>();
    picker.rect = layout({.size = {680, 480}});
    dev.colorPicker = &picker;
    GameObject& walletRow = panel(s, {.parent = &screen,
                                      .name = "Dev wallet row",
                                      .at = {0.72f, 0.12f},
                                      .size = {760, 110},
                                      .color = kDialog});
    auto& field = s.create(DevWallet, &walletRow).addComponent<InputField>();
    field.rect = layout({.at = {0.36f, 0.5f}, .size = {440, 80}});
    field.color = kSoft;
    field.placeholder = "gems";
    field.fontSize = 44;
    // The click below passes no amount, so Dev is given the field to read it from.
    dev.inputField = &field;
    Button& set = button(s, {.parent = &walletRow,
                             .name = DevSetWallet,
                             .caption = "SET GEMS",
                             .at = {0.82f, 0.5f},
                             .size = {220, 80},
                             .color = kAccent});
    // The order matters: refreshed before ChangeEmeraude, the wallet shown would be one press
    // behind.
    set.onClick.add([&dev, &p] {
        dev.ChangeEmeraude();
        p.UpdateEmeraude(); // the wallet on the screen follows
    });
}

// The entry, under the wallet: the menu goes and the blur fades while the tool is open.
void wireEntry(Scene& s, GameObject& screen, GameObject* menu, Dev& dev, Button& back, Deplacemennt& p) {
    // A child of the menu, so it disappears with it when the tool opens; BACK belongs to the
    // tool's screen.
    Button& open = button(s, {.parent = menu,
                              .name = names::object::DevButton,
                              .caption = "DEV",
                              .at = {0.93f, 0.8f},
                              .size = {160, 70},
                              .color = kSoft});
    GameObject* shown = &screen;
    // Read once, now: a blur assigned to the player later would not be noticed, and a null one is
    // skipped in both handlers.
    gestionFlou* blur = p.gestionFlou;
    open.onClick.add([shown, menu, blur, &dev] {
        if (menu)
            menu->setActive(false);
        shown->setActive(true);
        if (blur)
            blur->isHiding = true;
        // Runs at each opening, so the tool returns to the border whichever part was chosen last.
        dev.ChangeBordure(); // the picker starts from a part's colour
    });
    // Closing restores the menu and the blur only; edited colours and gems stay as they are.
    back.onClick.add([shown, menu, blur] {
        shown->setActive(false);
        if (menu)
            menu->setActive(true);
        if (blur)
            blur->isHiding = false;
    });
}
} // namespace

void buildDevScreen(Scene& s, Changement_decore& decor, Deplacemennt& p) {
    using namespace names::object;
    // Leaves before anything is created, so without the setting there is neither a DEV button nor
    // a hidden screen.
    if (!s.runtime().settings().devTools)
        return;
    GameObject& root = *s.findAny(Canvas_Principale);
    GameObject* menu = s.findAny(HUD_Principale);
    // No veil: the world is what the tool edits.
    GameObject& screen = panel(s, {.parent = &root, .name = HUD_Dev, .size = kFull});
    auto& dev = screen.addComponent<Dev>();
    // These are the same materials the track is drawn with, so an edit shows without applying a
    // theme. The sky has none here, which is why the camera is handed over too.
    dev.Ground = decor.Ground;
    dev.BordureD = decor.BordureD;
    dev.Batiment = decor.Batiment;
    dev.Obsacle = decor.Obsacle;
    dev.UnderGround = decor.UnderGround;
    dev.CameraComp = decor.CameraComp;

    partButtons(s, screen, dev);
    pickerAndWallet(s, screen, dev, p);
    Button& back = button(s, {.parent = &screen,
                              .name = DevBack,
                              .caption = "BACK",
                              .at = {0.08f, 0.92f},
                              .size = {220, 90},
                              .color = kSoft});
    controls(screen, {.defaultButton = &back, .backButton = &back});
    // Hidden once its contents are in place; the DEV button's handler shows it.
    screen.setActive(false);

    wireEntry(s, screen, menu, dev, back, p);
}

} // namespace tessaro::content
