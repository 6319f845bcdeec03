#pragma once
// A small OpenXR runtime for the tests, loaded by the real loader. It has a headset and two
// controllers whose poses and buttons the test sets over a control socket, paces frames at a fixed
// rate, and tells the test what the game asked of it: session states, vibrations, and on request
// the eye images the game submitted, read back from the textures the runtime made for them.
//
// With QUILLMARCH_XR_NO_STAGE set it offers no stage, only the local and view spaces.
//
// Control lines from the test (one command a line, runtime's own right-handed coordinates):
//   pose <head|left|right> px py pz qx qy qz qw   place a device (and track it)
//   lose <head|left|right>, find <...>             stop or resume tracking it
//   input <path> <value>                           an input path of the touch profile, e.g.
//                                                  /user/hand/right/input/squeeze/value 1
//   capture <folder>                               at the next submitted frame, write both eyes
//   unfocus, focus                                 another application takes or gives back input
//   recentre                                       the stage's origin moves
//   stop                                           the runtime ends the session and asks the game to close
//   lost                                           the session is lost
//   sync                                           answered at the next frame end
// Lines to the test:
//   hello layers=<names loaded in the process>
//   eye <0|1> <left> <right> <up> <down> <x> (angles in radians, x the eye's offset on the head)
//   state <name>, haptic <hand> <amplitude> <seconds>, captured <left.ppm> <right.ppm> <width> <height>,
//   synced <frame>, profile <path>, bye

#include <openxr/openxr.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace scripted {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool tracked = true;
};

enum Device { Head = 0, LeftHand = 1, RightHand = 2 };

struct Action {
    std::string name;
    XrActionType type = XR_ACTION_TYPE_BOOLEAN_INPUT;
    std::vector<XrPath> subactions;
    // After a sync: per hand (0 left, 1 right) the value and whether a binding serves it.
    std::array<float, 2> value{};
    std::array<glm::vec2, 2> vector{};
    std::array<bool, 2> active{};
};

struct Space {
    enum Kind { Reference, ActionPose } kind = Reference;
    XrReferenceSpaceType reference = XR_REFERENCE_SPACE_TYPE_STAGE;
    XrAction action = XR_NULL_HANDLE;
    XrPath hand = XR_NULL_PATH;
    XrPosef offset{};
};

struct Swapchain {
    std::vector<unsigned> textures;
    int width = 0;
    int height = 0;
    uint32_t next = 0;
    int lastReleased = -1;
    bool out = false;
};

struct State {
    bool instance = false;
    bool session = false;
    bool begun = false;
    bool exitAfterEnd = false;
    XrSessionState sessionState = XR_SESSION_STATE_UNKNOWN;
    std::vector<std::string> paths;  // XrPath n is paths[n - 1]
    std::map<uint64_t, Action> actions;
    std::map<uint64_t, Space> spaces;
    std::map<uint64_t, Swapchain> swapchains;
    std::vector<std::pair<std::string, XrAction>> touchBindings;   // path, action
    std::vector<std::pair<std::string, XrAction>> simpleBindings;  // path, action
    bool attached = false;
    bool useTouch = false;
    std::map<std::string, float> inputs;  // input path -> value (for vectors: path/x and path/y)
    std::array<Pose, 3> devices{};
    std::deque<XrEventDataBuffer> events;
    uint64_t nextHandle = 1;
    int64_t frame = 0;
    int64_t nextDisplayTime = 0;
    bool inFrame = false;
    std::string captureFolder;
    bool syncAsked = false;
    bool lostSession = false;
};

State& Get();

// Control channel.
void ConnectControl();
void PollControl();
void Say(const std::string& line);

// Events.
void QueueState(XrSessionState state);
void QueueRecentre();

// Poses.
bool LocateIn(const Space& space, glm::vec3& position, glm::quat& rotation, bool& valid);
const char* StateName(XrSessionState state);

// Paths.
XrPath PathOf(const std::string& text);
std::string TextOf(XrPath path);

uint64_t NewHandle();

// The runtime's entry points, looked up by name.
PFN_xrVoidFunction Lookup(const char* name);

}  // namespace scripted
