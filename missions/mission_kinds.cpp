/*
 * Carries a mission from its target to its result: start() fits the target into the description,
 * then update() measures the player, banks the figure when the game is over and passes the outcome
 * to the manager. The saved MissionProgression and the GameOver flag work as a pair: while the
 * flag is true the live figure is applied to the saved one, and once banked the saved value alone
 * is shown. Kinds differ at compile time, through kMeasure and the player() each one supplies.
 */
#include "missions/mission_kinds.hpp"

#include "foundations/keys.hpp"
#include "foundations/saturating.hpp"
#include "missions/gestion_mission.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro {

template <class Kind> int32_t MissionKind<Kind>::figure(const Deplacemennt& player) const {
    return Kind::kMeasure.gems ? player.coinsParty : player.score;
}

template <class Kind> void MissionKind<Kind>::start() {
    Kind& self = static_cast<Kind&>(*this);
    // MissionG has no Player member, so this branch must be discarded at compile time for it; its
    // links come through references().
    if constexpr (!std::is_same_v<Kind, MissionG>) {
        if (auto* links = this->gameObject().template getComponent<PlayerGestion>()) {
            self.Player = links->Player;
            gestionMission = links->gestionMission;
        }
    }
    GameOver = true;
    std::string_view text = Kind::kMeasure.description;
    size_t at = text.find("{0}");
    expliquationDeMission.assign(text.substr(0, at));
    // Without a placeholder the whole text is already in place. Otherwise "Collect {0} gems" with
    // a target of 10 becomes "Collect 10 gems"; a later change of Objectif does not rebuild it.
    if (at != std::string_view::npos) {
        expliquationDeMission += std::to_string(Objectif);
        expliquationDeMission += text.substr(at + 3);
    }
    GiveInformationAffichage();
}

template <class Kind> void MissionKind<Kind>::update() {
    Deplacemennt* player = static_cast<Kind&>(*this).player();
    if (!player)
        return;
    Runtime& rt = this->runtime();
    Preferences& prefs = rt.prefs();
    const int32_t m = figure(*player);
    if (player->GameOvers && GameOver) {
        int32_t saved = prefs.getInt(keys::MissionProgression);
        // With 30 saved and a figure of 12, a summing kind stores 42 and the others store 12.
        // Uptadeif() reads the stored value, so it has to come after.
        prefs.setInt(keys::MissionProgression, Kind::kMeasure.overGames ? saturatingAdd(saved, m) : m);
        Uptadeif();
        GameOver = false;
    }
    // Read again, since banking may just have changed it; with GameOver now false, the 12 is not
    // added to the 42 a second time.
    const int32_t saved = prefs.getInt(keys::MissionProgression);
    if (GameOver)
        missionProgression = Kind::kMeasure.overGames ? saturatingAdd(saved, m) : m;
    else
        missionProgression = saved;
    GiveInformationAffichage();
    if constexpr (std::is_same_v<Kind, MissionG>) {
        rt.log().debug(
            [&](LogLine& l) { l << player->coinsParty << "C'est le nombre de gemmes dans cette partie"; });
        rt.log().debug([&](LogLine& l) { l << missionProgression << "C'est la progression de la mission"; });
    }
}

template <class Kind> void MissionKind<Kind>::Uptadeif() {
    if (this->runtime().prefs().getInt(keys::MissionProgression) >= Objectif)
        isFinished();
}

template <class Kind> void MissionKind<Kind>::isFinished() {
    if constexpr (std::is_same_v<Kind, MissionC>)
        this->runtime().log().info("Mission Completed");
    if (Deplacemennt* player = static_cast<Kind&>(*this).player())
        player->setRecompenseMission(récompense, "Mission completed");
    if (gestionMission)
        gestionMission->MissionCompleted();
}

// When there is no player, update() returns before this call and the manager keeps the last
// values.
template <class Kind> void MissionKind<Kind>::GiveInformationAffichage() {
    if (!gestionMission)
        return;
    gestionMission->actuallDescription = expliquationDeMission;
    gestionMission->actuallMissionRécompense = récompense;
    gestionMission->actuallProgression = missionProgression;
    gestionMission->actualObjectif = Objectif;
}

// These match the header's extern declarations; a kind missing here would fail to link.
template class MissionKind<MissionC>;
template class MissionKind<MissionCP>;
template class MissionKind<MissionG>;
template class MissionKind<MissionGP>;

void PlayerGestion::references(References& r) {
    r(TESSARO_REF(Player));
    r(TESSARO_REF(gestionMission));
}

// The kinds on PlayerGestion's object take both links from it when they start.
template <class Kind> void LinkedByPlayerGestion<Kind>::references(References& r) {
    r(this->TESSARO_REF(gestionMission), Need::Optional);
    r(TESSARO_REF(Player), Need::Optional);
}
template <class Kind> Deplacemennt* LinkedByPlayerGestion<Kind>::player() const {
    return Player ? Player->template getComponent<Deplacemennt>() : nullptr;
}
template class LinkedByPlayerGestion<MissionC>;
template class LinkedByPlayerGestion<MissionCP>;
template class LinkedByPlayerGestion<MissionGP>;

void MissionG::references(References& r) {
    r(TESSARO_REF(gestionMission));
    r(TESSARO_REF(PlayerScript));
}

} // namespace tessaro
