#include <cmath>

#include "engine/math/Scalar.h"
#include "game/weapons/rulings/HeldItemRules.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

bool HeldItemRules::SupportGripPose(const SwordDefinition& def, const GripPose& baseGrip, Vec3 itemPos,
                                    const Quat& itemRot, Vec3 handPos, const Quat& handRot, Vec3& pose,
                                    Quat& rotation) {
    const Quat item = eng::Normalized(itemRot);
    const Vec3 local = eng::Inverse(item) * (handPos - itemPos);
    if (std::sqrt(local.x * local.x + local.z * local.z) > k_SupportAxisReach) return false;
    if (local.y < def.pommelY - k_SupportEndSlack || local.y > def.TipY() + k_SupportEndSlack) return false;
    const float height = eng::Clamp(local.y, def.pommelY, def.TipY());
    // Turn the hand so that the item's axis, as the base grip holds it, lies along the item; the
    // hand keeps its own twist about that axis.
    const Quat hand = eng::Normalized(handRot);
    const Vec3 handAxis = hand * (baseGrip.rotation * eng::k_Up);
    Vec3 itemAxis = item * eng::k_Up;
    if (eng::Dot(handAxis, itemAxis) < 0.0f) itemAxis = -itemAxis;
    rotation = eng::FromToRotation(handAxis, itemAxis) * hand;
    const Vec3 supportPoint = itemPos + item * Vec3(0.0f, height, 0.0f);
    pose = supportPoint - rotation * baseGrip.position;
    return true;
}

}  // namespace qm
