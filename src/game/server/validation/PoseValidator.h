#pragma once
// The server's plausibility gate for the motion that owning clients report. Every pose of a player
// and every sample of a held item passes through it before the server stores and relays it; a
// refused record is dropped with one of the fixed reason texts of RefusalReasons.h. The validator
// holds only the limits; the per-player and per-item streams belong to the caller.

#include <cstdint>

#include "engine/math/Vector.h"
#include "game/config/NetConfig.h"
#include "game/net/records/BladeSample.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm {

class PoseValidator {
public:
    // What the server remembers of one player's accepted poses.
    struct BodyStream {
        bool has = false;   // a pose was accepted in the current life
        PoseSnapshot last;  // the last accepted pose, normalised
        uint16_t lifeId = 0;
        bool awaitingSpawn = false;  // no pose of this life accepted yet
        eng::Vec3 spawnPos{};
        double lifeStart = 0.0;  // server s at which the life began
        int32_t rejected = 0;    // never reset
        int32_t accepted = 0;
    };

    // What the server remembers of one held item's accepted samples.
    struct BladeStream {
        bool has = false;
        BladeSample last;
        uint16_t lifeId = 0;
        int32_t rejected = 0;
        int32_t accepted = 0;
    };

    explicit PoseValidator(const NetConfig& cfg) : m_Cfg(cfg) {}

    // A new life: the first pose is measured against the spawn point instead of the last pose.
    static void BeginLife(BodyStream& st, uint16_t lifeId, eng::Vec3 spawn, double now);
    static void BeginLife(BladeStream& st, uint16_t lifeId);

    // Whether a record stamped t may be taken at server time now.
    bool StampOk(double t, double now) const;

    // Both checks may normalise the record's rotations in place; the caller keeps and relays the
    // record as rewritten. `reason` is null on acceptance, a fixed text on refusal.
    bool ValidateBody(BodyStream& st, PoseSnapshot& s, double now, const char*& reason) const;
    // `handPos` is where the holding hand was at the sample's time, when `hasHand` says it is known.
    bool ValidateBlade(BladeStream& st, BladeSample& s, double now, bool hasHand, eng::Vec3 handPos,
                       const char*& reason) const;

    // Angle between two unit rotations in radians, as the angular speed check measures it.
    static float AngleRadians(const eng::Quat& a, const eng::Quat& b);

private:
    const char* CheckBody(const BodyStream& st, PoseSnapshot& s, double now) const;
    const char* CheckBlade(const BladeStream& st, BladeSample& s, double now, bool hasHand, eng::Vec3 handPos) const;

    NetConfig m_Cfg;
};

}  // namespace qm
