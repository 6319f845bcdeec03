#pragma once
// One sampled pose of a held item at a physics step, with its holding, flight and lodging state.
// 39 bytes on the wire, 76 when lodged: the lodge fields travel only with the Lodged flag.

#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"
#include "game/net/records/PoseFlags.h"
#include "game/net/records/TimedSample.h"

namespace qm {

struct BladeSample {
    static constexpr uint8_t NoBone = 255;          // lodged in a shield rather than a body
    static constexpr size_t k_WireSize = 39;        // bytes without the lodge fields
    static constexpr size_t k_LodgedWireSize = 76;  // bytes with them

    double time = 0.0;  // s, server fixed-step time of the physics step that took the sample
    uint16_t lifeId = 0;
    BladeFlags flags = BladeFlags::None;
    eng::Vec3 position;
    eng::Quat rotation;
    uint64_t lodgeTarget = 0;  // network object id of the player or shield; 0 when not lodged
    uint8_t lodgeBone = 0;     // the Bone lodged in, NoBone for a shield
    eng::Vec3 lodgePos;        // in the anchor's frame
    eng::Quat lodgeRot;        // inverse(anchor rotation) x item rotation

    double Time() const { return time; }
    bool Held() const { return HasAny(flags, BladeFlags::Held); }
    bool Trusted() const { return HasAny(flags, BladeFlags::Trusted); }
    bool Teleported() const { return HasAny(flags, BladeFlags::Teleported); }
    bool Lodged() const { return HasAny(flags, BladeFlags::Lodged); }
    bool Ripped() const { return HasAny(flags, BladeFlags::Ripped); }
    bool Thrown() const { return HasAny(flags, BladeFlags::Thrown); }
    Hand HoldingHand() const;

    // This sample at t = 0, `b` at t = 1. An interpolated sample never carries Teleported.
    BladeSample LerpTo(const BladeSample& b, float t) const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(time, lifeId, flags, position, rotation);
        // The flags just written or just read decide; a reader keeps old lodge data otherwise.
        if (Lodged()) stream(lodgeTarget, lodgeBone, lodgePos, lodgeRot);
    }
};

static_assert(ITimedSample<BladeSample>);

}  // namespace qm
