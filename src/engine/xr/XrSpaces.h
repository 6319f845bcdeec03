#pragma once
// Where poses are told: a floor-level space (the stage, else the local space lowered by a standing
// height) as the play space, the view space for the head, and each hand's grip space. Every pose
// crosses into our left-handed frame here.

#include <openxr/openxr.h>

#include "engine/tracking/TrackingTypes.h"

namespace eng::xr {

class Spaces {
public:
    // Where the head stands above a local space's origin when the runtime has no stage.
    static constexpr float k_StandingHeight = 1.65f;  // m

    Spaces() = default;
    ~Spaces();
    Spaces(const Spaces&) = delete;
    Spaces& operator=(const Spaces&) = delete;

    // False (logged) when the session gives neither a stage nor a local space.
    bool Make(XrInstance instance, XrSession session);
    void Forget();

    XrSpace Play() const { return m_Play; }
    XrReferenceSpaceType PlayType() const { return m_PlayType; }
    XrSpace View() const { return m_View; }

    // A space's pose in play space at `time`; untracked when the runtime has no fix on it.
    TrackedPose Locate(XrSpace space, XrTime time) const;

private:
    XrSpace m_Play = XR_NULL_HANDLE;
    XrSpace m_View = XR_NULL_HANDLE;
    XrReferenceSpaceType m_PlayType = XR_REFERENCE_SPACE_TYPE_LOCAL;
};

}  // namespace eng::xr
