#include "game/net/records/BladeSample.h"

namespace qm {

Hand BladeSample::HoldingHand() const {
    if (!Held()) return Hand::None;
    return HasAny(flags, BladeFlags::HeldLeft) ? Hand::Left : Hand::Right;
}

BladeSample BladeSample::LerpTo(const BladeSample& b, float t) const {
    const BladeSample& a = *this;
    BladeSample out = TakesLater(t) ? b : a;  // the discrete state and the lodge pose of the nearer one
    out.flags &= ~BladeFlags::Teleported;
    out.time = a.time + (b.time - a.time) * static_cast<double>(t);
    out.position = eng::LerpUnclamped(a.position, b.position, t);
    out.rotation = eng::SlerpUnclamped(a.rotation, b.rotation, t);

    // Stuck in the same place of the same anchor, the lodge pose slides; otherwise it jumps.
    const bool sameLodge = a.Lodged() && b.Lodged() && a.lodgeTarget == b.lodgeTarget && a.lodgeBone == b.lodgeBone;
    if (sameLodge) {
        const float k = ClampBlend(t);
        out.lodgePos = eng::LerpUnclamped(a.lodgePos, b.lodgePos, k);
        out.lodgeRot = eng::SlerpUnclamped(a.lodgeRot, b.lodgeRot, k);
    }
    return out;
}

}  // namespace qm
