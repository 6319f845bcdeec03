// Actions, their bindings and the controllers: the runtime takes the touch profile when the game
// suggests one for it, else the simple controller, and reads the input paths the test has set.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Calls.h"
#include "ScriptedRuntime.h"

namespace scripted {
namespace {

// Suggestions are kept for these two profiles. They are compared as whole strings, and the chosen
// one is also sent to the test in the "profile" line.
const char* const k_Touch = "/interaction_profiles/oculus/touch_controller";
const char* const k_Simple = "/interaction_profiles/khr/simple_controller";

// Gives 0 for left, 1 for right and -1 for anything else. Searching backwards from position 0 can
// match only at the start, so "/user/hand/left/input/trigger/value" gives 0 while a path with that
// text further in gives -1.
int HandOf(const std::string& path) {
    if (path.rfind("/user/hand/left", 0) == 0) return 0;
    if (path.rfind("/user/hand/right", 0) == 0) return 1;
    return -1;
}

// The hand a subaction path names, or -1 for none (either hand).
int HandOf(XrPath path) { return path == XR_NULL_PATH ? -1 : HandOf(TextOf(path)); }

// A path the test has not set reads as 0, a control at rest. The lookup uses find, so reading adds
// no entry to the inputs.
float Input(const std::string& path) {
    const auto found = Get().inputs.find(path);
    return found == Get().inputs.end() ? 0.0f : found->second;
}

// The bindings of the profile chosen in xrAttachSessionActionSets. Syncing and haptics both go
// through here, so they agree on the controller in use.
const std::vector<std::pair<std::string, XrAction>>& Bindings() {
    return Get().useTouch ? Get().touchBindings : Get().simpleBindings;
}

// Null for a handle that was not made by xrCreateAction or has since been destroyed; the callers
// turn that into XR_ERROR_HANDLE_INVALID.
Action* Find(XrAction action) {
    const auto found = Get().actions.find(reinterpret_cast<uint64_t>(action));
    return found == Get().actions.end() ? nullptr : &found->second;
}

// Gates syncing, haptics and the poses of action spaces, since OpenXR gives controller input to a
// focused session only.
bool Focused() { return Get().sessionState == XR_SESSION_STATE_FOCUSED; }

}  // namespace

// Finds where a space lies in the runtime's world: first the pose of what it is fixed to, then the
// space's own offset on top. The validity goes out both as the return value and through valid.
// Position and rotation are written even when it is false, so a caller must look at the flag
// before using them.
bool LocateIn(const Space& space, glm::vec3& position, glm::quat& rotation, bool& valid) {
    const State& s = Get();
    glm::vec3 basePosition(0.0f);
    glm::quat baseRotation(1.0f, 0.0f, 0.0f, 0.0f);
    valid = true;
    // A reference space that is neither view nor local keeps the starting values: the origin, no
    // turn, valid.
    if (space.kind == Space::Reference) {
        if (space.reference == XR_REFERENCE_SPACE_TYPE_VIEW) {
            basePosition = s.devices[Head].position;
            baseRotation = s.devices[Head].rotation;
            // The view space moves with the head, so losing the head's tracking makes it invalid.
            valid = s.devices[Head].tracked;
        } else if (space.reference == XR_REFERENCE_SPACE_TYPE_LOCAL) {
            // The local space begins where a standing head would be.
            basePosition = glm::vec3(0.0f, 1.6f, 0.0f);
        }
    } else {
        const int hand = HandOf(space.hand);
        const Action* action = Get().actions.count(reinterpret_cast<uint64_t>(space.action))
                                   ? &Get().actions.at(reinterpret_cast<uint64_t>(space.action))
                                   : nullptr;
        // An action space needs a subaction path that names a hand, a living action and attached
        // action sets. One made with XR_NULL_PATH gives hand -1 and so cannot be located.
        if (hand < 0 || !action || !s.attached) {
            valid = false;
        } else {
            const Pose& device = s.devices[hand == 0 ? LeftHand : RightHand];
            basePosition = device.position;
            baseRotation = device.rotation;
            // Losing focus hides the controllers' poses even while they are tracked; the head
            // above has no such condition.
            valid = device.tracked && Focused();
        }
    }
    const glm::vec3 offset(space.offset.position.x, space.offset.position.y, space.offset.position.z);
    const glm::quat turn(space.offset.orientation.w, space.offset.orientation.x, space.offset.orientation.y,
                         space.offset.orientation.z);
    // The offset is given in the base's own axes, so it is turned before it is added. With a
    // device at (0, 1, 0) turned 90 degrees about +Y, an offset of (0, 0, -1) becomes (-1, 0, 0),
    // which puts the space at (-1, 1, 0).
    position = basePosition + baseRotation * offset;
    rotation = baseRotation * turn;
    return valid;
}

namespace calls {

// Stores what the space is made from, not a pose. LocateIn works the pose out on each call, so the
// space follows the controller as the test moves it.
XRAPI_ATTR XrResult XRAPI_CALL xrCreateActionSpace(XrSession, const XrActionSpaceCreateInfo* info, XrSpace* space) {
    if (!Find(info->action)) return XR_ERROR_HANDLE_INVALID;
    Space made;
    made.kind = Space::ActionPose;
    made.action = info->action;
    made.hand = info->subactionPath;
    made.offset = info->poseInActionSpace;
    const uint64_t handle = NewHandle();
    Get().spaces[handle] = made;
    *space = reinterpret_cast<XrSpace>(handle);
    return XR_SUCCESS;
}

// A set is no more than a fresh handle. Actions are not recorded against it, and attaching and
// syncing do not look at which sets they are given.
XRAPI_ATTR XrResult XRAPI_CALL xrCreateActionSet(XrInstance, const XrActionSetCreateInfo*, XrActionSet* set) {
    *set = reinterpret_cast<XrActionSet>(NewHandle());
    return XR_SUCCESS;
}

// Nothing was stored for the set, so there is nothing to free; its actions stay until
// xrDestroyAction.
XRAPI_ATTR XrResult XRAPI_CALL xrDestroyActionSet(XrActionSet) { return XR_SUCCESS; }

// The action starts without any binding. xrSuggestInteractionProfileBindings ties paths to the
// handle returned here, and xrSyncActions fills in the values.
XRAPI_ATTR XrResult XRAPI_CALL xrCreateAction(XrActionSet, const XrActionCreateInfo* info, XrAction* action) {
    Action made;
    made.name = info->actionName;
    made.type = info->actionType;
    made.subactions.assign(info->subactionPaths, info->subactionPaths + info->countSubactionPaths);
    const uint64_t handle = NewHandle();
    Get().actions[handle] = made;
    *action = reinterpret_cast<XrAction>(handle);
    return XR_SUCCESS;
}

// Bindings and spaces that hold the handle stay behind. State queries for it then fail in Find,
// and LocateIn reports its spaces as invalid.
XRAPI_ATTR XrResult XRAPI_CALL xrDestroyAction(XrAction action) {
    Get().actions.erase(reinterpret_cast<uint64_t>(action));
    return XR_SUCCESS;
}

// Keeps the suggested bindings as pairs of path text and action, one list per known profile.
XRAPI_ATTR XrResult XRAPI_CALL xrSuggestInteractionProfileBindings(XrInstance,
                                                                   const XrInteractionProfileSuggestedBinding* info) {
    const std::string profile = TextOf(info->interactionProfile);
    std::vector<std::pair<std::string, XrAction>>* into = nullptr;
    if (profile == k_Touch) into = &Get().touchBindings;
    if (profile == k_Simple) into = &Get().simpleBindings;
    // Profiles it has no controller for are accepted and unused, as a runtime does.
    if (!into) return XR_SUCCESS;
    // A new suggestion for a profile replaces the earlier one instead of adding to it.
    into->clear();
    for (uint32_t i = 0; i < info->countSuggestedBindings; ++i) {
        // Paths are kept as text because the test's input lines name them that way.
        into->emplace_back(TextOf(info->suggestedBindings[i].binding), info->suggestedBindings[i].action);
    }
    return XR_SUCCESS;
}

// Attaching works once per session setup and settles which controller the game sees.
XRAPI_ATTR XrResult XRAPI_CALL xrAttachSessionActionSets(XrSession, const XrSessionActionSetsAttachInfo*) {
    State& s = Get();
    if (s.attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    s.attached = true;
    // A touch suggestion with no bindings in it counts as none, and the simple controller is
    // taken.
    s.useTouch = !s.touchBindings.empty();
    Say(std::string("profile ") + (s.useTouch ? k_Touch : k_Simple));
    return XR_SUCCESS;
}

// Succeeds with XR_NULL_PATH before attaching, and for a top-level path that is not a hand.
XRAPI_ATTR XrResult XRAPI_CALL xrGetCurrentInteractionProfile(XrSession, XrPath topLevel,
                                                              XrInteractionProfileState* state) {
    state->interactionProfile = XR_NULL_PATH;
    if (Get().attached && HandOf(topLevel) >= 0)
        state->interactionProfile = PathOf(Get().useTouch ? k_Touch : k_Simple);
    return XR_SUCCESS;
}

// Copies the test's inputs into the actions. The state queries read these copies, so an input line
// that arrives between two syncs is not seen until the second.
XRAPI_ATTR XrResult XRAPI_CALL xrSyncActions(XrSession, const XrActionsSyncInfo*) {
    State& s = Get();
    if (!s.attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    // A success code in OpenXR, not an error: the call was fine but there is no input to give.
    if (!Focused()) return XR_SESSION_NOT_FOCUSED;
    for (auto& entry : s.actions) {
        Action& action = entry.second;
        // Cleared first, because a side that no binding reaches must read as inactive and the max
        // below must start from zero.
        action.value = {};
        action.vector = {};
        action.active = {};
        for (const auto& binding : Bindings()) {
            if (binding.second != reinterpret_cast<XrAction>(entry.first)) continue;
            const int hand = HandOf(binding.first);
            // A binding outside the two hands, such as one on a gamepad, has no slot to go in.
            if (hand < 0) continue;
            const size_t side = static_cast<size_t>(hand);
            // A controller that has lost tracking makes its side inactive, whatever inputs the
            // test has set for it.
            action.active[side] = s.devices[hand == 0 ? LeftHand : RightHand].tracked;
            if (action.type == XR_ACTION_TYPE_VECTOR2F_INPUT) {
                // A stick is bound by its parent path while the test sets each axis. A binding
                // that ends in /input/thumbstick reads .../thumbstick/x and .../thumbstick/y.
                action.vector[side] = {Input(binding.first + "/x"), Input(binding.first + "/y")};
            } else {
                // Several controls of one hand may feed one action, and the one pressed furthest
                // wins: 0.2 and 0.7 give 0.7.
                action.value[side] = std::max(action.value[side], Input(binding.first));
            }
        }
    }
    return XR_SUCCESS;
}

// Answers from the last sync. A subaction that names a hand reads that side; without one, both
// sides are looked at and either can make the result true.
XRAPI_ATTR XrResult XRAPI_CALL xrGetActionStateBoolean(XrSession, const XrActionStateGetInfo* info,
                                                       XrActionStateBoolean* state) {
    Action* action = Find(info->action);
    if (!action) return XR_ERROR_HANDLE_INVALID;
    if (action->type != XR_ACTION_TYPE_BOOLEAN_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    const int hand = HandOf(info->subactionPath);
    state->isActive = XR_FALSE;
    state->currentState = XR_FALSE;
    state->changedSinceLastSync = XR_FALSE;
    state->lastChangeTime = 0;
    for (int side = 0; side < 2; ++side) {
        if (hand >= 0 && side != hand) continue;
        // An inactive side adds nothing, so isActive stays false when no side in question is
        // active.
        if (!action->active[static_cast<size_t>(side)]) continue;
        state->isActive = XR_TRUE;
        // Analogue values count as pressed from one half up: 0.5 is true, 0.49 is false.
        if (action->value[static_cast<size_t>(side)] >= 0.5f) state->currentState = XR_TRUE;
    }
    return XR_SUCCESS;
}

// Works like the boolean query but keeps the larger value. With left at 0.3 and right at 0.8, no
// subaction gives 0.8 and the left hand gives 0.3.
XRAPI_ATTR XrResult XRAPI_CALL xrGetActionStateFloat(XrSession, const XrActionStateGetInfo* info,
                                                     XrActionStateFloat* state) {
    Action* action = Find(info->action);
    if (!action) return XR_ERROR_HANDLE_INVALID;
    if (action->type != XR_ACTION_TYPE_FLOAT_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    const int hand = HandOf(info->subactionPath);
    state->isActive = XR_FALSE;
    state->currentState = 0.0f;
    state->changedSinceLastSync = XR_FALSE;
    state->lastChangeTime = 0;
    for (int side = 0; side < 2; ++side) {
        if (hand >= 0 && side != hand) continue;
        if (!action->active[static_cast<size_t>(side)]) continue;
        state->isActive = XR_TRUE;
        state->currentState = std::max(state->currentState, action->value[static_cast<size_t>(side)]);
    }
    return XR_SUCCESS;
}

// A value is reported when the subaction names a hand and that side is active; otherwise the
// answer is inactive with both axes at zero.
XRAPI_ATTR XrResult XRAPI_CALL xrGetActionStateVector2f(XrSession, const XrActionStateGetInfo* info,
                                                        XrActionStateVector2f* state) {
    Action* action = Find(info->action);
    if (!action) return XR_ERROR_HANDLE_INVALID;
    if (action->type != XR_ACTION_TYPE_VECTOR2F_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    const int hand = HandOf(info->subactionPath);
    state->isActive = XR_FALSE;
    state->currentState = {0.0f, 0.0f};
    state->changedSinceLastSync = XR_FALSE;
    state->lastChangeTime = 0;
    if (hand >= 0 && action->active[static_cast<size_t>(hand)]) {
        state->isActive = XR_TRUE;
        state->currentState = {action->vector[static_cast<size_t>(hand)].x,
                               action->vector[static_cast<size_t>(hand)].y};
    }
    return XR_SUCCESS;
}

// Tells just whether the named hand's pose is active. The pose itself is found through an action
// space and LocateIn.
XRAPI_ATTR XrResult XRAPI_CALL xrGetActionStatePose(XrSession, const XrActionStateGetInfo* info,
                                                    XrActionStatePose* state) {
    Action* action = Find(info->action);
    if (!action) return XR_ERROR_HANDLE_INVALID;
    const int hand = HandOf(info->subactionPath);
    state->isActive = hand >= 0 && action->active[static_cast<size_t>(hand)] ? XR_TRUE : XR_FALSE;
    return XR_SUCCESS;
}

// Reports no sources, so a caller that sizes its array from the count asks for nothing more. The
// array is not written.
XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateBoundSourcesForAction(XrSession, const XrBoundSourcesForActionEnumerateInfo*,
                                                                uint32_t, uint32_t* count, XrPath*) {
    *count = 0;
    return XR_SUCCESS;
}

// The name is empty, and the count of 1 is its terminating zero. With a capacity of 0 the buffer
// is left alone, as in OpenXR's first, sizing call.
XRAPI_ATTR XrResult XRAPI_CALL xrGetInputSourceLocalizedName(XrSession, const XrInputSourceLocalizedNameGetInfo*,
                                                             uint32_t capacity, uint32_t* count, char* buffer) {
    *count = 1;
    if (capacity > 0) buffer[0] = '\0';
    return XR_SUCCESS;
}

// Nothing vibrates: each pulse becomes a line for the test, one for every bound output it reaches.
XRAPI_ATTR XrResult XRAPI_CALL xrApplyHapticFeedback(XrSession, const XrHapticActionInfo* info,
                                                     const XrHapticBaseHeader* feedback) {
    Action* action = Find(info->action);
    if (!action) return XR_ERROR_HANDLE_INVALID;
    if (action->type != XR_ACTION_TYPE_VIBRATION_OUTPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    // The pulse is dropped without a line, and the caller gets a success code.
    if (!Focused()) return XR_SESSION_NOT_FOCUSED;
    // The type has to be checked before the cast below, since the base header alone does not say
    // which struct follows.
    if (feedback->type != XR_TYPE_HAPTIC_VIBRATION) return XR_ERROR_VALIDATION_FAILURE;
    const auto* vibration = reinterpret_cast<const XrHapticVibration*>(feedback);
    // Where the pulse goes: each bound output of the hands the subaction names.
    const int hand = HandOf(info->subactionPath);
    for (const auto& binding : Bindings()) {
        // No subaction gives hand -1, which lets the outputs of both hands through.
        if (binding.second != info->action || (hand >= 0 && HandOf(binding.first) != hand)) continue;
        char line[256];
        // OpenXR durations are nanoseconds and the line gives seconds: amplitude 0.5 for 50000000
        // ns ends in "0.500 0.050". A path too long for the buffer is cut short by snprintf.
        std::snprintf(line, sizeof line, "haptic %s %.3f %.3f", binding.first.c_str(), vibration->amplitude,
                      static_cast<double>(vibration->duration) / 1e9);
        Say(line);
    }
    return XR_SUCCESS;
}

// Pulses are not kept after their line is sent, so there is nothing to stop.
XRAPI_ATTR XrResult XRAPI_CALL xrStopHapticFeedback(XrSession, const XrHapticActionInfo*) { return XR_SUCCESS; }

}  // namespace calls
}  // namespace scripted

// The exports stand outside the namespaces, where the macro's scripted::calls:: prefix finds each
// definition above.
SCRIPTED_EXPORT(xrCreateActionSpace)
SCRIPTED_EXPORT(xrCreateActionSet)
SCRIPTED_EXPORT(xrDestroyActionSet)
SCRIPTED_EXPORT(xrCreateAction)
SCRIPTED_EXPORT(xrDestroyAction)
SCRIPTED_EXPORT(xrSuggestInteractionProfileBindings)
SCRIPTED_EXPORT(xrAttachSessionActionSets)
SCRIPTED_EXPORT(xrGetCurrentInteractionProfile)
SCRIPTED_EXPORT(xrSyncActions)
SCRIPTED_EXPORT(xrGetActionStateBoolean)
SCRIPTED_EXPORT(xrGetActionStateFloat)
SCRIPTED_EXPORT(xrGetActionStateVector2f)
SCRIPTED_EXPORT(xrGetActionStatePose)
SCRIPTED_EXPORT(xrEnumerateBoundSourcesForAction)
SCRIPTED_EXPORT(xrGetInputSourceLocalizedName)
SCRIPTED_EXPORT(xrApplyHapticFeedback)
SCRIPTED_EXPORT(xrStopHapticFeedback)
