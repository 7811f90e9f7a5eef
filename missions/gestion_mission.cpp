/*
 * Runs a cycle of missions whose current code, progress and completed counts live in the
 * preferences. At start a new player's values are stored, then the kind named by the saved code is
 * enabled with its target and reward while the others are switched off. The screens read the
 * actual... fields, whereas the right to claim is judged on the saved progress. A claim stores the
 * next code, clears the progress, raises the finished kind's count, runs the same set-up again and
 * pays through the player controller.
 */
#include "missions/gestion_mission.hpp"

#include <algorithm>
#include <charconv>

#include "foundations/saturating.hpp"
#include "missions/mission_kinds.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro {

namespace {
// Callers compute in 64 bits and narrow here: 10 x 300,000,000 + 5 becomes 2,147,483,647 instead
// of overflowing.
int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// Sets up one kind: enabled with its target and reward for k completed missions.
template <class Kind> void setUp(Kind* kind, const MissionRule& rule, int32_t k) {
    if (!kind)
        return;
    kind->setEnabled(true);
    kind->Objectif = rule.target(k);
    kind->récompense = rule.reward(k);
}
} // namespace

// With targetPerK 10 and targetBase 5, a player who has completed 3 missions of the kind gets 10 x
// 3 + 5 = 35.
int32_t MissionRule::target(int32_t k) const {
    return clampToInt(static_cast<int64_t>(targetPerK) * k + targetBase);
}
int32_t MissionRule::reward(int32_t k) const {
    return clampToInt(static_cast<int64_t>(rewardPerK) * k + rewardBase);
}

const MissionRule* missionRule(std::string_view code) {
    for (const MissionRule& r : kMissionRules)
        if (r.code == code)
            return &r;
    return nullptr;
}

int32_t missionsCompleted(const Preferences& prefs, const MissionRule& rule) {
    return std::max(0, prefs.getInt(rule.code));
}

void GestionMission::references(References& r) {
    r(TESSARO_REF(PlayerScript));
    r(TESSARO_REF(O_MissionDescription));
    r(TESSARO_REF(O_MissionRécompense));
    r(TESSARO_REF(O_MissionProgression_Objectif));
    r(TESSARO_REF(P_MissionDescription));
    r(TESSARO_REF(P_MissionRécompense));
    r(TESSARO_REF(P_MissionProgression_Objectif));
    r(TESSARO_REF(missionC));
    r(TESSARO_REF(missionCP));
    r(TESSARO_REF(missionG));
    r(TESSARO_REF(missionGP));
    r(TESSARO_REF(newMission));
    r(TESSARO_REF(HUD_Basique));
    r(TESSARO_REF(Getbutton));
    r(TESSARO_REF(emeraude));
}

void GestionMission::start() {
    // Has to run before ChangeMission, which reads the mission code stored here for a new player.
    firstActive();
    ChangeMission();
    // ChangeMission has just shown the marker; a mission merely restored at start must not be
    // announced as new.
    setActive(newMission, false);
}

void GestionMission::firstActive() {
    Preferences& prefs = runtime().prefs();
    // Any value but 0 means the first mission was already stored, so later launches keep their
    // saved mission. The completed counts are not touched here.
    if (prefs.getInt(keys::Reset) != 0)
        return;
    prefs.setInt(keys::Reset, 1);
    prefs.setInt(keys::MissionProgression, 0);
    prefs.setString(keys::MissionEnCours, keys::MissionC);
}

void GestionMission::ChangeMission() {
    setActive(newMission, true);
    Preferences& prefs = runtime().prefs();
    const MissionRule* rule = missionRule(prefs.getString(keys::MissionEnCours));
    if (!rule) {
        // An unknown code (damaged, edited, of another kind) would leave every kind off for good: the cycle
        // starts again at its first mission, from no progress, and the code is mended so this is said once.
        Log& log = runtime().log();
        log.warning("Il y a un problème avec les missions !!!");
        rule = &kMissionRules[0];
        // Logged before the code is overwritten, because the message reads the unknown value back
        // from the preferences.
        log.info(LogLine() << "The saved mission \"" << prefs.getString(keys::MissionEnCours)
                           << "\" is unknown: missions start again at \"" << rule->code << "\"");
        prefs.setString(keys::MissionEnCours, rule->code);
        prefs.setInt(keys::MissionProgression, 0);
    }
    // Only the current kind measures: a kind left running after a claim would bank its own figure into
    // the same saved progress at the end of the next game.
    const int32_t k = missionsCompleted(prefs, *rule);
    // The two arrays pair up by index, so their entries must stay in the same order; a mismatch
    // would switch off the wrong kind.
    Component* kinds[] = {missionC, missionCP, missionG, missionGP};
    const std::string_view codes[] = {MissionC::kMeasure.code, MissionCP::kMeasure.code,
                                      MissionG::kMeasure.code, MissionGP::kMeasure.code};
    for (size_t i = 0; i < std::size(kinds); ++i)
        if (kinds[i] && codes[i] != rule->code)
            kinds[i]->setEnabled(false);
    // The final else takes whatever the three tests leave, so a kind added to the rules needs its
    // own branch here as well as an entry in both arrays.
    if (rule->code == MissionC::kMeasure.code)
        setUp(missionC, *rule, k);
    else if (rule->code == MissionCP::kMeasure.code)
        setUp(missionCP, *rule, k);
    else if (rule->code == MissionG::kMeasure.code)
        setUp(missionG, *rule, k);
    else
        setUp(missionGP, *rule, k);
}

// The comparison is strict: with a target of 5, a saved progress of 5 is not enough and 6 is.
bool GestionMission::claimable() const {
    return runtime().prefs().getInt(keys::MissionProgression) > actualObjectif;
}

void GestionMission::Get() {
    if (!claimable())
        return;
    // Copied first, because setting up the next kind can replace the field before the payment at
    // the end.
    const int32_t r = actuallMissionRécompense;
    Preferences& prefs = runtime().prefs();
    if (const MissionRule* rule = missionRule(prefs.getString(keys::MissionEnCours))) {
        // All three values are written before ChangeMission, which reads them back. The rule still
        // points at the finished kind in the constant table, so the count goes to that kind:
        // claiming the first row with a count of 2 stores 3 and moves on to the second.
        prefs.setString(keys::MissionEnCours, rule->next);
        prefs.setInt(keys::MissionProgression, 0);
        prefs.setInt(rule->code, saturatingAdd(missionsCompleted(prefs, *rule), 1));
        ChangeMission();
    }
    ++claims_;
    if (PlayerScript)
        PlayerScript->addCoin(r);
}

// The view points into the member buffer, so the next call overwrites it. Two int32_t values take
// at most 11 characters each and the separator 3, so 25 of the 32 bytes suffice.
std::string_view GestionMission::progressText(int32_t progress, int32_t target) {
    char* p = progressText_;
    char* end = progressText_ + sizeof progressText_;
    p = std::to_chars(p, end, progress).ptr;
    for (char c : std::string_view(" / "))
        *p++ = c;
    p = std::to_chars(p, end, target).ptr;
    return {progressText_, static_cast<size_t>(p - progressText_)};
}

void GestionMission::AffichageMissionHUD() {
    setActive(newMission, false);
    runtime().log().debug(actuallDescription);
    if (O_MissionDescription)
        O_MissionDescription->text = actuallDescription;
    // The shown progress stops at the target; the kinds' own figure is left as it is.
    const int32_t shown = std::min(actuallProgression, actualObjectif);
    if (O_MissionProgression_Objectif)
        O_MissionProgression_Objectif->text = progressText(shown, actualObjectif);
    setNumber(O_MissionRécompense, actuallMissionRécompense);
    // Remembered so that update notices a claim opening even when the capped text stays the same:
    // with a target of 5, progress 5 and 6 both read "5 / 5".
    shownClaimable_ = claimable();
    setActive(Getbutton, shownClaimable_);
    if (O_MissionRécompense)
        O_MissionRécompense->transform().setLocalScale(shownClaimable_ ? Vec3{1, 1, 1} : Vec3{2, 2, 1});
}

void GestionMission::update() {
    // Refresh when what the screen would show changes: the capped progress text, or the claim.
    const int32_t shown = std::min(actuallProgression, actualObjectif);
    std::string_view text = progressText(shown, actualObjectif);
    // The label's own text serves as the record of what was last drawn, so no second copy has to
    // be kept in step.
    if (!O_MissionProgression_Objectif || O_MissionProgression_Objectif->text != text ||
        shownClaimable_ != claimable())
        AffichageMissionHUD();
}

// Shows the progress uncapped, so it can read "7 / 5" here while the mission screen reads "5 / 5".
// The update method does not refresh these labels; they change only when this is called.
void GestionMission::AffichageMissionPause() {
    if (P_MissionDescription)
        P_MissionDescription->text = actuallDescription;
    if (P_MissionProgression_Objectif)
        P_MissionProgression_Objectif->text = progressText(actuallProgression, actualObjectif);
    setNumber(P_MissionRécompense, actuallMissionRécompense);
}

// Changes no mission state; whether the reward can be claimed is worked out by claimable.
void GestionMission::MissionCompleted() {
    runtime().log().info("Il y a une tentavive d'affichage");
}

void GestionMission::spawnEmeraudeAtLocation(int nombreEmeraude, GameObject* parent, Vec3 location,
                                             Vec3 scale) {
    if (!emeraude || !parent)
        return;
    for (int i = 0; i < nombreEmeraude; ++i) {
        // Position and scale are local to the parent, and every copy starts at the same point.
        // Each copy is activated explicitly, so it does not depend on the template being active.
        GameObject& gem = scene().instantiate(*emeraude, parent);
        gem.transform().setLocalPosition(location);
        gem.transform().setLocalScale(scale);
        gem.setActive(true);
    }
}

void GestionMission::animationEmeraude() {
    // Without the reward label the parent is null and no gem is made.
    spawnEmeraudeAtLocation(nbrSpawn, O_MissionRécompense ? &O_MissionRécompense->gameObject() : nullptr, {},
                            {0.25f, 0.25f, 1});
}

void GestionMission::AnimationEmeraudeRecompense() {
    spawnEmeraudeAtLocation(nbrSpawn, HUD_Basique, {}, {0.25f, 0.25f, 1});
}

} // namespace tessaro
