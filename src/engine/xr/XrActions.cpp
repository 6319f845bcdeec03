/*
 * Builds one action set with its actions and suggested bindings, ties it to a session, and then
 * reads input and sends vibrations through it. The constructor does all that needs only the
 * instance; Attach comes next, because a session accepts no new bindings once its action sets are
 * attached. After that Sync is due each frame before Read and Stick, which report the state of the
 * last sync. A failed step leaves a null handle, and the later methods test for it or pass on the
 * runtime's refusal.
 */
#include "engine/xr/XrActions.h"

#include <algorithm>
#include <cstring>

#include "engine/math/Scalar.h"
#include "engine/xr/XrCall.h"
#include "engine/xr/XrRuntime.h"

namespace eng::xr {
namespace {

struct ActionKind {
    const char* name;
    const char* label;
    XrActionType type;
};

// The rows stand in the order of the Slot enum, since MakeActions uses one index for both this
// table and m_Actions. A row out of place would give a slot the wrong name and type. The labels
// are what a runtime can show to the player.
constexpr ActionKind k_Kinds[] = {
    {"grip_pose", "Hand", XR_ACTION_TYPE_POSE_INPUT},
    {"grip", "Grab", XR_ACTION_TYPE_FLOAT_INPUT},
    {"trigger", "Trigger", XR_ACTION_TYPE_FLOAT_INPUT},
    {"primary", "Recall weapons", XR_ACTION_TYPE_BOOLEAN_INPUT},
    {"secondary", "Debug view (hold)", XR_ACTION_TYPE_BOOLEAN_INPUT},
    {"menu", "Menu", XR_ACTION_TYPE_BOOLEAN_INPUT},
    {"stick", "Move and turn", XR_ACTION_TYPE_VECTOR2F_INPUT},
    {"stick_click", "Debug view", XR_ACTION_TYPE_BOOLEAN_INPUT},
    {"haptic", "Vibration", XR_ACTION_TYPE_VIBRATION_OUTPUT},
};

// None falls to index 1, the right hand, so methods that must refuse None test for it before they
// come here.
size_t Side(Handedness hand) { return hand == Handedness::Left ? 0 : 1; }

}  // namespace

Actions::Actions(const Runtime& runtime) : m_Runtime(runtime) {
    // The hand paths come first because MakeActions lists them as the subaction paths of each
    // action.
    m_Hands = {runtime.Path("/user/hand/left"), runtime.Path("/user/hand/right")};
    XrActionSetCreateInfo info{XR_TYPE_ACTION_SET_CREATE_INFO};
    std::strcpy(info.actionSetName, "gameplay");
    std::strcpy(info.localizedActionSetName, "Gameplay");
    if (!Succeeded(runtime.Instance(), xrCreateActionSet(runtime.Instance(), &info, &m_Set), "making the actions")) {
        // A null set is what makes Ready() false, and Attach then refuses.
        m_Set = XR_NULL_HANDLE;
        return;
    }
    MakeActions();
    SuggestBindings();
}

Actions::~Actions() {
    Forget();
    // Destroying the set takes its actions with it, so they need no calls of their own.
    if (m_Set != XR_NULL_HANDLE) xrDestroyActionSet(m_Set);
}

void Actions::MakeActions() {
    for (size_t i = 0; i < k_Slots; ++i) {
        XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
        std::strcpy(info.actionName, k_Kinds[i].name);
        std::strcpy(info.localizedActionName, k_Kinds[i].label);
        info.actionType = k_Kinds[i].type;
        // One action serves both hands; the reader picks the hand later by its subaction path.
        info.countSubactionPaths = static_cast<uint32_t>(m_Hands.size());
        info.subactionPaths = m_Hands.data();
        if (!Succeeded(m_Runtime.Instance(), xrCreateAction(m_Set, &info, &m_Actions[i]), k_Kinds[i].name)) {
            // A single failed action does not stop the rest: its bindings are skipped and its
            // control reads as inactive.
            m_Actions[i] = XR_NULL_HANDLE;
        }
    }
}

// A session takes its action sets only once, so a new session needs its own call, with Forget
// before it to release the old grip spaces.
bool Actions::Attach(XrSession session) {
    if (!Ready()) return false;
    XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
    attach.countActionSets = 1;
    attach.actionSets = &m_Set;
    if (!Succeeded(m_Runtime.Instance(), xrAttachSessionActionSets(session, &attach), "attaching the actions")) {
        return false;
    }
    for (size_t side = 0; side < m_Hands.size(); ++side) {
        XrActionSpaceCreateInfo info{XR_TYPE_ACTION_SPACE_CREATE_INFO};
        info.action = m_Actions[GripPose];
        info.subactionPath = m_Hands[side];
        // The rest of the pose is zero, so w = 1 makes it the identity; an all-zero quaternion is
        // no valid rotation.
        info.poseInActionSpace.orientation.w = 1.0f;
        if (!Succeeded(m_Runtime.Instance(), xrCreateActionSpace(session, &info, &m_GripSpaces[side]),
                       "making a hand's space")) {
            // That hand is left without a space, yet Attach still succeeds, so GripSpace can give
            // a null handle.
            m_GripSpaces[side] = XR_NULL_HANDLE;
        }
    }
    return true;
}

// The spaces are children of the session, so this belongs before the session is destroyed. Nulling
// the handles makes a repeated call, such as the destructor's, harmless.
void Actions::Forget() {
    for (XrSpace& space : m_GripSpaces) {
        if (space != XR_NULL_HANDLE) xrDestroySpace(space);
        space = XR_NULL_HANDLE;
    }
}

bool Actions::Sync(XrSession session) {
    // The null path asks for both hands at once.
    XrActiveActionSet active{m_Set, XR_NULL_PATH};
    XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
    sync.countActiveActionSets = 1;
    sync.activeActionSets = &active;
    // XR_SESSION_NOT_FOCUSED is a success code, so Succeeded alone would return true for it; hence
    // the separate test.
    const XrResult result = xrSyncActions(session, &sync);
    // Without focus the runtime keeps the input from us; that is no fault.
    if (result == XR_SESSION_NOT_FOCUSED) return false;
    return Succeeded(m_Runtime.Instance(), result, "taking the input");
}

XrSpace Actions::GripSpace(Handedness hand) const { return m_GripSpaces[Side(hand)]; }

XrPath Actions::HandPath(Handedness hand) const { return m_Hands[Side(hand)]; }

// Maps the control to a slot and a hand, then queries with the getter that fits the action's type:
// RightGrip becomes Grip with the right hand, read as a float. Failed queries give an inactive
// reading and are not logged.
ControlReading Actions::Read(XrSession session, InputControl control) const {
    Slot slot = k_Slots;
    Handedness hand = Handedness::Left;
    switch (control) {
        case InputControl::LeftPrimary:
        case InputControl::RightPrimary:
            slot = Primary;
            break;
        case InputControl::LeftSecondary:
        case InputControl::RightSecondary:
            slot = Secondary;
            break;
        case InputControl::Menu:
            slot = Menu;
            break;
        case InputControl::LeftStickClick:
            slot = StickClick;
            break;
        case InputControl::LeftGrip:
        case InputControl::RightGrip:
            slot = Grip;
            break;
        case InputControl::LeftTrigger:
        case InputControl::RightTrigger:
            slot = Trigger;
            break;
        default:
            // The tracked and tracking-state controls end here; TrackingDevice::Read answers those
            // from the poses. This return also keeps k_Slots from being used as an index below.
            return {};
    }
    if (control == InputControl::RightPrimary || control == InputControl::RightSecondary ||
        control == InputControl::RightGrip || control == InputControl::RightTrigger) {
        hand = Handedness::Right;
    }
    if (m_Actions[slot] == XR_NULL_HANDLE) return {};
    XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
    get.action = m_Actions[slot];
    if (slot == Menu) {
        // Either hand's menu button opens the menu; the runtime merges them without a hand named.
        XrActionStateBoolean state{XR_TYPE_ACTION_STATE_BOOLEAN};
        if (XR_FAILED(xrGetActionStateBoolean(session, &get, &state))) return {};
        return {state.isActive == XR_TRUE, state.currentState ? 1.0f : 0.0f};
    }
    get.subactionPath = HandPath(hand);
    // These two were created as float actions, and the runtime rejects a getter of another type.
    if (slot == Grip || slot == Trigger) {
        XrActionStateFloat state{XR_TYPE_ACTION_STATE_FLOAT};
        if (XR_FAILED(xrGetActionStateFloat(session, &get, &state))) return {};
        return {state.isActive == XR_TRUE, state.currentState};
    }
    XrActionStateBoolean state{XR_TYPE_ACTION_STATE_BOOLEAN};
    if (XR_FAILED(xrGetActionStateBoolean(session, &get, &state))) return {};
    return {state.isActive == XR_TRUE, state.currentState ? 1.0f : 0.0f};
}

Vec2 Actions::Stick(XrSession session, Handedness hand) const {
    if (hand == Handedness::None || m_Actions[Stick2] == XR_NULL_HANDLE) return Vec2(0.0f);
    XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
    get.action = m_Actions[Stick2];
    get.subactionPath = HandPath(hand);
    XrActionStateVector2f state{XR_TYPE_ACTION_STATE_VECTOR2F};
    if (XR_FAILED(xrGetActionStateVector2f(session, &get, &state)) || !state.isActive) return Vec2(0.0f);
    // The stick's y is forward in both spaces, so the one conversion does not apply.
    return {state.currentState.x, state.currentState.y};
}

bool Actions::Vibrate(XrSession session, Handedness hand, float amplitude, float duration) const {
    if (hand == Handedness::None || m_Actions[Haptic] == XR_NULL_HANDLE) return false;
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(duration > 0.0f) || !(amplitude > 0.0f)) return false;
    XrHapticActionInfo info{XR_TYPE_HAPTIC_ACTION_INFO};
    info.action = m_Actions[Haptic];
    info.subactionPath = HandPath(hand);
    XrHapticVibration vibration{XR_TYPE_HAPTIC_VIBRATION};
    vibration.amplitude = std::min(amplitude, 1.0f);
    // OpenXR counts durations in nanoseconds: 0.25 s becomes 250000000.
    vibration.duration = static_cast<XrDuration>(static_cast<double>(duration) * 1e9);
    vibration.frequency = XR_FREQUENCY_UNSPECIFIED;
    return Succeeded(m_Runtime.Instance(),
                     xrApplyHapticFeedback(session, &info, reinterpret_cast<const XrHapticBaseHeader*>(&vibration)),
                     "a vibration");
}

bool Actions::HandBound(XrSession session, Handedness hand) const {
    if (hand == Handedness::None) return false;
    XrInteractionProfileState profile{XR_TYPE_INTERACTION_PROFILE_STATE};
    if (XR_FAILED(xrGetCurrentInteractionProfile(session, HandPath(hand), &profile))) return false;
    // The call can succeed with no profile in use, which the null path marks.
    return profile.interactionProfile != XR_NULL_PATH;
}

}  // namespace eng::xr
