/*
 * Creates the play and view spaces of a session and turns the runtime's locations into poses in
 * our own frame. Make must succeed before Locate can give a tracked pose, since everything is
 * located relative to the play space. Forget lets both spaces go; Make calls it first, so the
 * object can be used again for another session. It should run while the session still exists.
 */
#include "engine/xr/XrSpaces.h"

#include <algorithm>
#include <vector>

#include "engine/system/Log.h"
#include "engine/xr/XrCall.h"
#include "engine/xr/XrConvert.h"

namespace eng::xr {
namespace {

// Shifts the new space's origin down by `lowered` metres. With 1.65, a head at the local origin
// reads as y = 1.65, so y = 0 lies near the floor.
XrSpace Reference(XrSession session, XrReferenceSpaceType type, float lowered) {
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    info.referenceSpaceType = type;
    // The zeroed quaternion is not a valid rotation; w = 1 makes it the identity.
    info.poseInReferenceSpace.orientation.w = 1.0f;
    info.poseInReferenceSpace.position.y = -lowered;
    XrSpace space = XR_NULL_HANDLE;
    if (XR_FAILED(xrCreateReferenceSpace(session, &info, &space))) return XR_NULL_HANDLE;
    return space;
}

}  // namespace

Spaces::~Spaces() { Forget(); }

bool Spaces::Make(XrInstance instance, XrSession session) {
    Forget();
    uint32_t count = 0;
    std::vector<XrReferenceSpaceType> offered;
    // If listing fails, `offered` stays empty and the local space is tried.
    if (Succeeded(instance, xrEnumerateReferenceSpaces(session, 0, &count, nullptr), "listing spaces")) {
        offered.resize(count);
        xrEnumerateReferenceSpaces(session, count, &count, offered.data());
    }
    const auto has = [&offered](XrReferenceSpaceType type) {
        return std::find(offered.begin(), offered.end(), type) != offered.end();
    };
    if (has(XR_REFERENCE_SPACE_TYPE_STAGE)) {
        m_Play = Reference(session, XR_REFERENCE_SPACE_TYPE_STAGE, 0.0f);
        m_PlayType = XR_REFERENCE_SPACE_TYPE_STAGE;
    }
    // Reached when there is no stage and also when the stage was listed but could not be created.
    if (m_Play == XR_NULL_HANDLE) {
        // The local space starts at the head; lowered by a standing height its floor is near the real one.
        m_Play = Reference(session, XR_REFERENCE_SPACE_TYPE_LOCAL, k_StandingHeight);
        // Kept in step with m_Play because the headset compares it with recentre events.
        m_PlayType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    }
    m_View = Reference(session, XR_REFERENCE_SPACE_TYPE_VIEW, 0.0f);
    if (m_Play == XR_NULL_HANDLE || m_View == XR_NULL_HANDLE) {
        LogWarning("Headset: the session gives no play space");
        return false;
    }
    LogInfo("Headset: play space is the {}", m_PlayType == XR_REFERENCE_SPACE_TYPE_STAGE
                                                 ? "stage"
                                                 : "local space, floor a standing height below the head");
    return true;
}

void Spaces::Forget() {
    // Nulling each handle lets Forget be called repeatedly, from Make, the headset and the
    // destructor.
    for (XrSpace* space : {&m_Play, &m_View}) {
        if (*space != XR_NULL_HANDLE) xrDestroySpace(*space);
        *space = XR_NULL_HANDLE;
    }
}

// A time of 0 means no frame has been timed yet, and the runtime would refuse it.
TrackedPose Spaces::Locate(XrSpace space, XrTime time) const {
    TrackedPose pose;
    if (space == XR_NULL_HANDLE || m_Play == XR_NULL_HANDLE || time == 0) return pose;
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    if (XR_FAILED(xrLocateSpace(space, m_Play, time, &location))) return pose;
    const bool position = (location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT) != 0;
    const bool rotation = (location.locationFlags & XR_SPACE_LOCATION_ORIENTATION_VALID_BIT) != 0;
    // A pose the runtime only guesses (valid but not tracked) still counts: it is its best, and a
    // hand that drops out of view for a moment should not fall to the floor.
    if (position) pose.state |= k_PositionTracked;
    if (rotation) pose.state |= k_RotationTracked;
    // One half is enough: a device with rotation but no position counts as tracked, keeps the
    // default position and has just k_RotationTracked set. Callers that need both should look at
    // the state bits.
    pose.tracked = position || rotation;
    // Fields without their valid bit hold nothing meaningful, so they are not copied.
    if (position) pose.position = FromRuntime(location.pose.position);
    if (rotation) pose.rotation = FromRuntime(location.pose.orientation);
    return pose;
}

}  // namespace eng::xr
