#include "game/weapons/rulings/RangedRules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace qm {

namespace {

constexpr float k_MinDrawLimit = 0.01f;     // m the draw's full scale never falls below
constexpr float k_VerticalForward = 1e-6f;  // squared length of a flattened forward taken as none
constexpr double k_DrawByteScale = 255.0;

}  // namespace

bool RangedRules::FreeGrip(float grip, bool wasGripping) {
    return grip >= k_GripOn || (wasGripping && grip > k_GripOff);
}

bool RangedRules::Trigger(float trigger, bool wasDown) {
    return trigger >= k_TriggerOn || (wasDown && trigger > k_TriggerOff);
}

bool RangedRules::InQuiver(eng::Vec3 head, eng::Vec3 forward, eng::Vec3 hand) {
    eng::Vec3 flat(forward.x, 0.0f, forward.z);
    // A head looking straight up or down has no horizontal forward: the world's stands in.
    flat = eng::LengthSquared(flat) < k_VerticalForward ? eng::k_Forward : eng::Normalized(flat);
    const eng::Vec3 d = hand - head;
    return d.y > -k_QuiverBelowHead && eng::Length(d) < k_QuiverReach && eng::Dot(d, flat) < k_QuiverAhead;
}

uint8_t RangedRules::DrawByte(float draw, float maxDraw) {
    // Scaled before dividing, so that a draw of exactly half a step stays exactly half a step.
    const double steps = static_cast<double>(draw) * k_DrawByteScale /
                         static_cast<double>(std::max(maxDraw, k_MinDrawLimit));
    if (!std::isfinite(steps)) return 0;
    const double scaled = std::clamp(steps, 0.0, k_DrawByteScale);
    return static_cast<uint8_t>(eng::RoundHalfEven(scaled));
}

bool RangedRules::StampsInRange(double t0, double t1, double now, double maxFuture, double maxPast) {
    // Written so that every comparison with a stamp that is not a number fails the test.
    const bool t1Inside = t1 <= now + maxFuture && t1 >= now - maxPast;
    const bool ordered = t1 >= t0;
    return t1Inside && ordered && !std::isnan(t0);
}

}  // namespace qm
