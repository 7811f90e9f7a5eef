/*
 * Applies the colour picker to one chosen part of the world and sets the wallet from typed text.
 * pick() stores the part and loads its colour; the listener added in awake() only raises changed_,
 * and the next update() copies the colour over. material() alone maps part numbers to materials;
 * it gives null for part 5, which pick() and update() then handle through the camera.
 */
#include "track/dev.hpp"

#include <charconv>

#include "foundations/keys.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

void Dev::references(References& r) {
    r(TESSARO_REF(Ground));
    r(TESSARO_REF(BordureD));
    r(TESSARO_REF(Batiment));
    r(TESSARO_REF(Obsacle));
    r(TESSARO_REF(UnderGround));
    r(TESSARO_REF(CameraComp));
    r(TESSARO_REF(colorPicker));
    r(TESSARO_REF(inputField));
}

void Dev::awake() {
    if (colorPicker)
        colorPicker->onValueChanged.add([this](Color) { changed_ = true; });
}

Material* Dev::material(int32_t part) const {
    switch (part) {
    case 0:
        return BordureD;
    case 1:
        return Ground;
    case 2:
        return Batiment;
    case 3:
        return Obsacle;
    case 4:
        return UnderGround;
    default:
        return nullptr;
    }
}

void Dev::pick(int32_t part) {
    Changement = part;
    // An edit not yet copied belonged to the previous part; with the flag left up, update() could
    // write to the newly picked one.
    changed_ = false;
    if (!colorPicker)
        return;
    if (Material* m = material(part))
        colorPicker->setColor(m->color);
    else if (part == 5 && CameraComp)
        colorPicker->setColor(CameraComp->backgroundColor);
}

// The picker's colour goes to the part only when the picker was edited: copied every frame, it would undo
// a theme applied meanwhile.
void Dev::update() {
    runtime().log().debug([&](LogLine& l) { l << Changement; });
    if (!changed_ || !colorPicker)
        return;
    changed_ = false;
    Color c = colorPicker->color();
    if (Material* m = material(Changement))
        m->color = c;
    else if (Changement == 5 && CameraComp)
        CameraComp->backgroundColor = c;
}

void Dev::ChangeEmeraude() {
    Runtime& rt = runtime();
    rt.log().info("Ici ca ce passe par ici");
    std::string_view typed = inputField ? std::string_view(inputField->text()) : std::string_view();
    int32_t wallet = 0;
    auto r = std::from_chars(typed.data(), typed.data() + typed.size(), wallet);
    // from_chars stops at the first character that is not a digit, so "12a" parses as 12 and only
    // the end-pointer test rejects it. "2147483648" fails through r.ec, and "-5" parses but fails
    // the sign test.
    if (typed.empty() || r.ec != std::errc() || r.ptr != typed.data() + typed.size() || wallet < 0) {
        rt.log().warning(LogLine() << "not a wallet (a whole number from 0 to 2147483647): " << typed);
        return;
    }
    rt.prefs().setInt(keys::Coin, wallet);
}

} // namespace tessaro
