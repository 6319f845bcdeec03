#pragma once
// Turns the server's hit and clash reports into what a client sees, hears and feels: the wound on
// the victim's avatar, blood thrown onto the attacker, the blade's coat, the impact sounds, the
// controllers' pulses, and the local victim's own reaction to the blow. It keeps the last hit for
// the desktop overlay.
//
// Sources: CombatFeedback.cpp.

#include <cstdint>

#include "game/net/records/Reports.h"

namespace eng {
class NetSession;
}  // namespace eng

namespace qm {

class NetworkPlayer;
class NetworkSword;

class CombatFeedback {
public:
    static constexpr float k_MinShownDamage = 0.5f;
    static constexpr float k_BlockSound = 0.6f;
    static constexpr float k_BlockHaptic = 0.5f;      // amplitude
    static constexpr float k_BlockHapticFor = 0.05f;  // s
    static constexpr float k_SeveredSpatter = 0.6f;   // added to the spatter of a cut or an artery

    // Players and items are looked up in the session's spawned objects: the current session's, or
    // the one that received the report (a host runs several in one process).
    static void OnHitReport(const HitReport& r);
    static void OnHitReport(const HitReport& r, const eng::NetSession* session);
    static void OnClashReport(const ClashReport& r);
    static void OnClashReport(const ClashReport& r, const eng::NetSession* session);
    static const HitReport& LastHit() { return s_LastHit; }
    static bool HasLastHit() { return s_HasLastHit; }
    static int HitCount() { return s_HitCount; }
    // Damaging reports whose impact type is none of the known kinds, dropped unshown.
    static int RefusedReports() { return s_Refused; }

    static NetworkPlayer* Find(uint64_t id);
    static NetworkSword* FindSword(uint64_t id);
    static NetworkPlayer* Find(uint64_t id, const eng::NetSession* session);
    static NetworkSword* FindSword(uint64_t id, const eng::NetSession* session);

private:
    static void HapticSword(NetworkPlayer* player, float amplitude, float seconds);

    static inline HitReport s_LastHit{};
    static inline bool s_HasLastHit = false;
    static inline int s_HitCount = 0;
    static inline int s_Refused = 0;
};

}  // namespace qm
