#pragma once
// One sampled pose of a player: the tracked head and hands, the estimated pelvis, torso heading
// and feet, the controllers' grip and trigger and how far behind server time the sender was
// showing the others. It travels from the owner to the server and on to every other peer, always
// 141 bytes. World space, metres.

#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"
#include "game/net/records/PoseFlags.h"
#include "game/net/records/TimedSample.h"

namespace qm {

struct PoseSnapshot {
    static constexpr size_t k_WireSize = 141;  // bytes

    double time = 0.0;  // s, server time at which the owner took the pose
    uint16_t lifeId = 0;
    PoseFlags flags = PoseFlags::None;
    eng::Vec3 headPos;
    eng::Quat headRot;
    eng::Vec3 leftPos;
    eng::Quat leftRot;
    eng::Vec3 rightPos;
    eng::Quat rightRot;
    eng::Vec3 pelvisPos;
    float torsoYaw = 0.0f;  // degrees about +y
    eng::Vec3 leftFoot;
    eng::Vec3 rightFoot;
    uint8_t leftGrip = 0;  // 0..1 as value x 255
    uint8_t leftTrigger = 0;
    uint8_t rightGrip = 0;
    uint8_t rightTrigger = 0;
    uint16_t viewDelayMs = 0;  // ms; the server rewinds the sender's targets by it

    double Time() const { return time; }
    // True when every flag of `f` is set (None always is).
    bool Has(PoseFlags f) const { return (flags & f) == f; }
    // The left hand for Left, the right hand for any other value.
    float Grip(Hand h) const;
    float Trigger(Hand h) const;
    eng::Vec3 HandPos(Hand h) const { return h == Hand::Left ? leftPos : rightPos; }
    eng::Quat HandRot(Hand h) const { return h == Hand::Left ? leftRot : rightRot; }

    // A 0..1 value to its byte, halves to the even neighbour; negative or non-finite gives 0.
    static uint8_t Quantize01(float v);

    // This pose at t = 0, `b` at t = 1; positions, rotations, yaw and time extrapolate beyond.
    PoseSnapshot LerpTo(const PoseSnapshot& b, float t) const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(time, lifeId, flags, headPos, headRot, leftPos, leftRot, rightPos, rightRot, pelvisPos, torsoYaw,
               leftFoot, rightFoot, leftGrip, leftTrigger, rightGrip, rightTrigger, viewDelayMs);
    }
};

static_assert(ITimedSample<PoseSnapshot>);

}  // namespace qm
