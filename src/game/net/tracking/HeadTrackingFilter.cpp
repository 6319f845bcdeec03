#include "game/net/tracking/HeadTrackingFilter.h"

#include "game/core/Geometry.h"

namespace qm {

TrackedPose HeadTrackingFilter::Step(bool tracked, eng::Vec3 position, const eng::Quat& rotation) {
    m_Tracked = tracked && Geometry::IsFinite(position) && Geometry::IsFinite(rotation);
    // Until a tracked pose arrives there is nothing better to show than what the device gives.
    if (m_Tracked || !m_Has) {
        m_Pos = position;
        m_Rot = rotation;
        m_Has = true;
    }
    return TrackedPose{m_Pos, m_Rot};
}

}  // namespace qm
