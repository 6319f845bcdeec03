/*
 * Turns controller squeezes between 0..1 floats and bytes, and builds the pose between or beyond
 * two samples. The blend copies discrete fields whole from one end and lets positions, rotations,
 * yaw and time follow t past either end.
 */
#include "game/net/records/PoseSnapshot.h"

#include <cmath>

#include "engine/math/Scalar.h"

namespace qm {

namespace {

constexpr float k_ByteScale = 255.0f;

uint8_t BlendByte(uint8_t a, uint8_t b, float t) {
    // The difference is signed, so a falling squeeze works too: 200 to 100 at 0.25 gives 175.
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<uint8_t>(v);  // truncated toward zero; t is within 0..1, so v is too
}

}  // namespace

float PoseSnapshot::Grip(Hand h) const {
    return static_cast<float>(h == Hand::Left ? leftGrip : rightGrip) / k_ByteScale;
}

float PoseSnapshot::Trigger(Hand h) const {
    return static_cast<float>(h == Hand::Left ? leftTrigger : rightTrigger) / k_ByteScale;
}

uint8_t PoseSnapshot::Quantize01(float v) {
    const float scaled = v * k_ByteScale;
    // Tested before rounding, because a NaN has no integer value. Positive infinity also ends here
    // and gives 0, not 255.
    if (!std::isfinite(scaled) || scaled < 0.0f) return 0;
    // 0.5 scales to 127.5 and becomes 128; 1.2 scales to 306 and is capped, as the narrowing cast
    // would wrap it to 50.
    const int64_t rounded = eng::RoundHalfEven(scaled);
    return static_cast<uint8_t>(rounded > 255 ? 255 : rounded);
}

PoseSnapshot PoseSnapshot::LerpTo(const PoseSnapshot& b, float t) const {
    const PoseSnapshot& a = *this;
    // All discrete fields come from the same sample. Blending life ids 4 and 6 would name life 5,
    // which neither sample has.
    const PoseSnapshot& nearer = TakesLater(t) ? b : a;
    PoseSnapshot out;
    // Kept in double: near 100000 s a float moves in steps of about 8 ms.
    out.time = a.time + (b.time - a.time) * static_cast<double>(t);
    out.lifeId = nearer.lifeId;
    out.flags = nearer.flags;
    out.viewDelayMs = nearer.viewDelayMs;

    out.headPos = eng::LerpUnclamped(a.headPos, b.headPos, t);
    out.leftPos = eng::LerpUnclamped(a.leftPos, b.leftPos, t);
    out.rightPos = eng::LerpUnclamped(a.rightPos, b.rightPos, t);
    out.pelvisPos = eng::LerpUnclamped(a.pelvisPos, b.pelvisPos, t);
    out.leftFoot = eng::LerpUnclamped(a.leftFoot, b.leftFoot, t);
    out.rightFoot = eng::LerpUnclamped(a.rightFoot, b.rightFoot, t);
    out.headRot = eng::SlerpUnclamped(a.headRot, b.headRot, t);
    out.leftRot = eng::SlerpUnclamped(a.leftRot, b.leftRot, t);
    out.rightRot = eng::SlerpUnclamped(a.rightRot, b.rightRot, t);

    // The shorter way round, left unwrapped: a yaw of 350 heading for 10 passes 360, not 180.
    out.torsoYaw = a.torsoYaw + eng::DeltaAngle(a.torsoYaw, b.torsoYaw) * t;

    // A controller cannot be squeezed past fully or less than not at all, so these never extrapolate.
    const float k = ClampBlend(t);
    out.leftGrip = BlendByte(a.leftGrip, b.leftGrip, k);
    out.leftTrigger = BlendByte(a.leftTrigger, b.leftTrigger, k);
    out.rightGrip = BlendByte(a.rightGrip, b.rightGrip, k);
    out.rightTrigger = BlendByte(a.rightTrigger, b.rightTrigger, k);
    return out;
}

}  // namespace qm
