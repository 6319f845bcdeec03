// The suggested bindings: which button of each kind of controller serves each action. The runtime
// takes the profile that fits the controllers it has and may let the player change it.

#include <vector>

#include "engine/system/Log.h"
#include "engine/xr/XrActions.h"
#include "engine/xr/XrCall.h"
#include "engine/xr/XrRuntime.h"

namespace eng::xr {
namespace {

struct Binding {
    int slot;
    const char* path;
};

// A controller with one select button and a menu button: the select button both grabs and pulls.
constexpr int k_GripPose = 0, k_Grip = 1, k_Trigger = 2, k_Primary = 3, k_Secondary = 4, k_Menu = 5, k_Stick = 6,
              k_StickClick = 7, k_Haptic = 8;

const std::vector<Binding> k_Simple = {
    {k_GripPose, "/user/hand/left/input/grip/pose"},   {k_GripPose, "/user/hand/right/input/grip/pose"},
    {k_Grip, "/user/hand/left/input/select/click"},    {k_Grip, "/user/hand/right/input/select/click"},
    {k_Trigger, "/user/hand/left/input/select/click"}, {k_Trigger, "/user/hand/right/input/select/click"},
    {k_Menu, "/user/hand/left/input/menu/click"},      {k_Menu, "/user/hand/right/input/menu/click"},
    {k_Haptic, "/user/hand/left/output/haptic"},       {k_Haptic, "/user/hand/right/output/haptic"},
};

// Two face buttons and a stick on each hand: X and Y on the left, A and B on the right.
const std::vector<Binding> k_Touch = {
    {k_GripPose, "/user/hand/left/input/grip/pose"},
    {k_GripPose, "/user/hand/right/input/grip/pose"},
    {k_Grip, "/user/hand/left/input/squeeze/value"},
    {k_Grip, "/user/hand/right/input/squeeze/value"},
    {k_Trigger, "/user/hand/left/input/trigger/value"},
    {k_Trigger, "/user/hand/right/input/trigger/value"},
    {k_Primary, "/user/hand/left/input/x/click"},
    {k_Primary, "/user/hand/right/input/a/click"},
    {k_Secondary, "/user/hand/left/input/y/click"},
    {k_Secondary, "/user/hand/right/input/b/click"},
    {k_Menu, "/user/hand/left/input/menu/click"},
    {k_Stick, "/user/hand/left/input/thumbstick"},
    {k_Stick, "/user/hand/right/input/thumbstick"},
    {k_StickClick, "/user/hand/left/input/thumbstick/click"},
    {k_StickClick, "/user/hand/right/input/thumbstick/click"},
    {k_Haptic, "/user/hand/left/output/haptic"},
    {k_Haptic, "/user/hand/right/output/haptic"},
};

// A and B on both hands; it has no menu button free for games.
const std::vector<Binding> k_Index = {
    {k_GripPose, "/user/hand/left/input/grip/pose"},
    {k_GripPose, "/user/hand/right/input/grip/pose"},
    {k_Grip, "/user/hand/left/input/squeeze/value"},
    {k_Grip, "/user/hand/right/input/squeeze/value"},
    {k_Trigger, "/user/hand/left/input/trigger/value"},
    {k_Trigger, "/user/hand/right/input/trigger/value"},
    {k_Primary, "/user/hand/left/input/a/click"},
    {k_Primary, "/user/hand/right/input/a/click"},
    {k_Secondary, "/user/hand/left/input/b/click"},
    {k_Secondary, "/user/hand/right/input/b/click"},
    {k_Stick, "/user/hand/left/input/thumbstick"},
    {k_Stick, "/user/hand/right/input/thumbstick"},
    {k_StickClick, "/user/hand/left/input/thumbstick/click"},
    {k_StickClick, "/user/hand/right/input/thumbstick/click"},
    {k_Haptic, "/user/hand/left/output/haptic"},
    {k_Haptic, "/user/hand/right/output/haptic"},
};

struct Profile {
    const char* path;
    const std::vector<Binding>* bindings;
};

const Profile k_Profiles[] = {
    {"/interaction_profiles/khr/simple_controller", &k_Simple},
    {"/interaction_profiles/oculus/touch_controller", &k_Touch},
    {"/interaction_profiles/valve/index_controller", &k_Index},
};

}  // namespace

void Actions::SuggestBindings() {
    static_assert(k_Haptic == Haptic && k_StickClick == StickClick && k_Stick == Stick2 && k_Menu == Menu &&
                      k_Secondary == Secondary && k_Primary == Primary && k_Trigger == Trigger && k_Grip == Grip &&
                      k_GripPose == GripPose,
                  "the binding tables name the action slots");
    for (const Profile& profile : k_Profiles) {
        std::vector<XrActionSuggestedBinding> suggested;
        for (const Binding& binding : *profile.bindings) {
            if (m_Actions[binding.slot] == XR_NULL_HANDLE) continue;
            suggested.push_back({m_Actions[binding.slot], m_Runtime.Path(binding.path)});
        }
        XrInteractionProfileSuggestedBinding info{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        info.interactionProfile = m_Runtime.Path(profile.path);
        info.countSuggestedBindings = static_cast<uint32_t>(suggested.size());
        info.suggestedBindings = suggested.data();
        // A runtime that does not know a profile refuses it; the others still serve.
        Succeeded(m_Runtime.Instance(), xrSuggestInteractionProfileBindings(m_Runtime.Instance(), &info), profile.path);
    }
}

}  // namespace eng::xr
