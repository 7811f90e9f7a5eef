#include "content/dev_screen.hpp"

#include "content/builders.hpp"
#include "content/palette.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"
#include "run/gestion_flou.hpp"
#include "track/changement_decore.hpp"
#include "track/dev.hpp"

namespace tessaro::content {

void buildDevScreen(Scene& s, Changement_decore& decor, Deplacemennt& p) {
    using namespace names::object;
    if (!s.runtime().settings().devTools)
        return;
    GameObject& root = *s.findAny(Canvas_Principale);
    GameObject* menu = s.findAny(HUD_Principale);
    // No veil: the world is what the tool edits.
    GameObject& screen = panel(s, &root, HUD_Dev, {{0.5f, 0.5f}, {0, 0}, kFull});
    auto& dev = screen.addComponent<Dev>();
    dev.Ground = decor.Ground;
    dev.BordureD = decor.BordureD;
    dev.Batiment = decor.Batiment;
    dev.Obsacle = decor.Obsacle;
    dev.UnderGround = decor.UnderGround;
    dev.CameraComp = decor.CameraComp;

    GameObject& parts = panel(s, &screen, "Dev parts", {{0.13f, 0.5f}, {0, 0}, {400, 800}}, kDialog);
    label(s, &parts, "Dev parts title", "COLOUR OF", {{0.5f, 0.93f}, {0, 0}, {380, 70}}, 40, kSoft).bold =
        true;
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
    float y = 0.8f;
    for (const Part& part : kParts) {
        Button& b = button(s, &parts, part.name, part.caption, {{0.5f, y}, {0, 0}, {330, 90}}, kSoft);
        auto select = part.select;
        b.onClick.add([&dev, select] { (dev.*select)(); });
        y -= 0.125f;
    }

    GameObject& card = panel(s, &screen, "Dev picker card", {{0.72f, 0.55f}, {0, 0}, {760, 560}}, kDialog);
    auto& picker = s.create(DevPicker, &card).addComponent<ColorPicker>();
    picker.rect = layout({{0.5f, 0.5f}, {0, 0}, {680, 480}});
    dev.colorPicker = &picker;
    GameObject& walletRow =
        panel(s, &screen, "Dev wallet row", {{0.72f, 0.12f}, {0, 0}, {760, 110}}, kDialog);
    auto& field = s.create(DevWallet, &walletRow).addComponent<InputField>();
    field.rect = layout({{0.36f, 0.5f}, {0, 0}, {440, 80}});
    field.color = kSoft;
    field.placeholder = "gems";
    field.fontSize = 44;
    dev.inputField = &field;
    Button& set =
        button(s, &walletRow, DevSetWallet, "SET GEMS", {{0.82f, 0.5f}, {0, 0}, {220, 80}}, kAccent);
    set.onClick.add([&dev, &p] {
        dev.ChangeEmeraude();
        p.UpdateEmeraude(); // the wallet on the screen follows
    });

    Button& back = button(s, &screen, DevBack, "BACK", {{0.08f, 0.92f}, {0, 0}, {220, 90}}, kSoft);
    controls(screen, {.defaultButton = &back, .backButton = &back});
    screen.setActive(false);

    // The entry, under the wallet: the menu goes and the blur fades while the tool is open.
    Button& open = button(s, menu, DevButton, "DEV", {{0.93f, 0.8f}, {0, 0}, {160, 70}}, kSoft);
    GameObject* shown = &screen;
    gestionFlou* blur = p.gestionFlou;
    open.onClick.add([shown, menu, blur, &dev] {
        if (menu)
            menu->setActive(false);
        shown->setActive(true);
        if (blur)
            blur->isHiding = true;
        dev.ChangeBordure(); // the picker starts from a part's colour
    });
    back.onClick.add([shown, menu, blur] {
        shown->setActive(false);
        if (menu)
            menu->setActive(true);
        if (blur)
            blur->isHiding = false;
    });
}

} // namespace tessaro::content
