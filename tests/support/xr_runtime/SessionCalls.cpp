// The session: its states, spaces, eyes, images and frames.

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Calls.h"
#include "ScriptedRuntime.h"

namespace scripted {
namespace {

// Plays the part of an OpenXR runtime for one session at a time, behind one constant handle. The
// calls share the State from Get(): creating the session moves it to READY, xrBeginSession on to
// FOCUSED, and xrEndSession back to IDLE once it is STOPPING. While it runs, the game loops
// through xrWaitFrame, xrBeginFrame and xrLocateViews, and acquires and releases swapchain images.
// State changes are queued as events and told to the test together. Creating and destroying
// swapchains uses OpenGL, so the game's context must be current on that thread.
XrSession TheSession() { return reinterpret_cast<XrSession>(uintptr_t{0x1002}); }

constexpr int k_EyeWidth = 320;                        // px; small, since the game draws in software here
constexpr int k_EyeHeight = 360;                       // px
constexpr float k_Ipd = 0.064f;                        // m between the eyes
// Integer division drops the fraction: the period is 13,888,888 ns, about 13.9 ms.
constexpr int64_t k_FramePeriod = 1'000'000'000 / 72;  // ns
constexpr int k_Images = 3;
// Each eye sees a little more to its own side than across the nose, as real lenses do.
constexpr float k_Outer = 0.87f;  // rad
constexpr float k_Inner = 0.75f;  // rad
constexpr float k_Up = 0.8f;      // rad
constexpr float k_Down = 0.85f;   // rad

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Angles are signed from the view axis, with left and down negative. The left eye spans -0.87 to
// 0.75 rad and the right eye -0.75 to 0.87, mirror images with the same total of 1.62 rad.
XrFovf EyeFov(int eye) {
    XrFovf fov;
    fov.angleLeft = eye == 0 ? -k_Outer : -k_Inner;
    fov.angleRight = eye == 0 ? k_Inner : k_Outer;
    fov.angleUp = k_Up;
    fov.angleDown = -k_Down;
    return fov;
}

// True from xrBeginSession on. xrRequestExitSession leaves it true, so the game can go on with
// frames until it calls xrEndSession.
bool Running() { return Get().session && Get().begun; }

// A headset set up for seated play has no stage: the test asks for one so.
bool HasStage() {
    const char* seated = std::getenv("QUILLMARCH_XR_NO_STAGE");
    return !seated || !*seated;
}

}  // namespace

const char* StateName(XrSessionState state) {
    switch (state) {
        case XR_SESSION_STATE_IDLE:
            return "idle";
        case XR_SESSION_STATE_READY:
            return "ready";
        case XR_SESSION_STATE_SYNCHRONIZED:
            return "synchronized";
        case XR_SESSION_STATE_VISIBLE:
            return "visible";
        case XR_SESSION_STATE_FOCUSED:
            return "focused";
        case XR_SESSION_STATE_STOPPING:
            return "stopping";
        case XR_SESSION_STATE_LOSS_PENDING:
            return "loss_pending";
        case XR_SESSION_STATE_EXITING:
            return "exiting";
        default:
            return "unknown";
    }
}

// Queues the event for the game, records the new state and tells the test. sessionState changes at
// once, before the game has polled anything: after xrCreateSession queues IDLE and READY, the
// state is already READY while both events wait in the deque.
void QueueState(XrSessionState state) {
    State& s = Get();
    XrEventDataBuffer buffer{XR_TYPE_EVENT_DATA_BUFFER};
    // XrEventDataBuffer is the fixed-size storage OpenXR sets aside for an event of whatever kind,
    // so the specific event is written in place and its type field tells the reader which one it
    // is.
    auto& event = reinterpret_cast<XrEventDataSessionStateChanged&>(buffer);
    event.type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
    event.next = nullptr;
    event.session = TheSession();
    event.state = state;
    event.time = Now();
    s.events.push_back(buffer);
    s.sessionState = state;
    Say(std::string("state ") + StateName(state));
}

// Announces that the stage's origin changes as of now. With poseValid false, the game cannot work
// out the shift from the event and has to locate things again. No device or space is altered here.
void QueueRecentre() {
    XrEventDataBuffer buffer{XR_TYPE_EVENT_DATA_BUFFER};
    auto& event = reinterpret_cast<XrEventDataReferenceSpaceChangePending&>(buffer);
    event.type = XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING;
    event.next = nullptr;
    event.session = TheSession();
    event.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_STAGE;
    event.changeTime = Now();
    event.poseValid = XR_FALSE;
    Get().events.push_back(buffer);
}

namespace calls {

XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateEnvironmentBlendModes(XrInstance, XrSystemId, XrViewConfigurationType,
                                                                uint32_t capacity, uint32_t* count,
                                                                XrEnvironmentBlendMode* modes) {
    *count = 1;
    // Capacity 0 is the first of OpenXR's usual two calls: it asks for the count alone, so the
    // array must not be touched. The other enumerating calls below follow the same pattern.
    if (capacity == 0) return XR_SUCCESS;
    modes[0] = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrCreateSession(XrInstance, const XrSessionCreateInfo* info, XrSession* session) {
    State& s = Get();
    // Sent before the checks, so the test learns the eye geometry even when the session is then
    // refused. The offset is half of 0.064 m: -0.032 for the left eye, 0.032 for the right.
    for (int eye = 0; eye < 2; ++eye) {
        const XrFovf fov = EyeFov(eye);
        char line[128];
        std::snprintf(line, sizeof line, "eye %d %.4f %.4f %.4f %.4f %.4f", eye, fov.angleLeft, fov.angleRight,
                      fov.angleUp, fov.angleDown, (eye == 0 ? -0.5f : 0.5f) * k_Ipd);
        Say(line);
    }
    // Just the first structure of the next chain is looked at, so the OpenGL Xlib binding has to
    // head it.
    const auto* binding = static_cast<const XrBaseInStructure*>(info->next);
    if (!binding || binding->type != XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR) return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    if (s.session) return XR_ERROR_LIMIT_REACHED;
    s.session = true;
    // Clears a loss left from an earlier session; otherwise xrBeginSession and xrWaitFrame would
    // go on answering XR_ERROR_SESSION_LOST.
    s.lostSession = false;
    *session = TheSession();
    QueueState(XR_SESSION_STATE_IDLE);
    QueueState(XR_SESSION_STATE_READY);
    return XR_SUCCESS;
}

// Deletes the textures before dropping the records that hold their names, since Swapchain has no
// destructor to do it. Spaces and swapchains go with the session, so their old handles are no
// longer found. Clearing session lets xrCreateSession succeed again.
XRAPI_ATTR XrResult XRAPI_CALL xrDestroySession(XrSession) {
    State& s = Get();
    for (auto& entry : s.swapchains)
        glDeleteTextures(static_cast<GLsizei>(entry.second.textures.size()), entry.second.textures.data());
    s.swapchains.clear();
    s.spaces.clear();
    s.session = false;
    s.begun = false;
    s.attached = false;
    Say("session destroyed");
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateReferenceSpaces(XrSession, uint32_t capacity, uint32_t* count,
                                                          XrReferenceSpaceType* spaces) {
    *count = HasStage() ? 3 : 2;
    if (capacity == 0) return XR_SUCCESS;
    // *count is already set, so a caller with too little room still learns how much it needs: 3
    // with a stage, 2 without.
    if (capacity < *count) return XR_ERROR_SIZE_INSUFFICIENT;
    spaces[0] = XR_REFERENCE_SPACE_TYPE_VIEW;
    spaces[1] = XR_REFERENCE_SPACE_TYPE_LOCAL;
    if (HasStage()) spaces[2] = XR_REFERENCE_SPACE_TYPE_STAGE;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrCreateReferenceSpace(XrSession, const XrReferenceSpaceCreateInfo* info,
                                                      XrSpace* space) {
    if (Get().lostSession) return XR_ERROR_SESSION_LOST;
    if (info->referenceSpaceType == XR_REFERENCE_SPACE_TYPE_STAGE && !HasStage()) {
        return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
    }
    Space made;
    made.kind = Space::Reference;
    made.reference = info->referenceSpaceType;
    made.offset = info->poseInReferenceSpace;
    const uint64_t handle = NewHandle();
    Get().spaces[handle] = made;
    *space = reinterpret_cast<XrSpace>(handle);
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrGetReferenceSpaceBoundsRect(XrSession, XrReferenceSpaceType, XrExtent2Df* bounds) {
    bounds->width = 3.0f;
    bounds->height = 3.0f;
    return XR_SUCCESS;
}

// Gives the pose of space relative to base: both are located in one common frame, then the base's
// pose is undone. With base at (1, 0, 0) turned 90 degrees about +Y and space at (3, 0, 0), the
// difference (2, 0, 0) becomes (0, 0, 2). The time argument is ignored, so nothing is predicted.
XRAPI_ATTR XrResult XRAPI_CALL xrLocateSpace(XrSpace space, XrSpace base, XrTime, XrSpaceLocation* location) {
    State& s = Get();
    location->locationFlags = 0;
    const auto one = s.spaces.find(reinterpret_cast<uint64_t>(space));
    const auto other = s.spaces.find(reinterpret_cast<uint64_t>(base));
    if (one == s.spaces.end() || other == s.spaces.end()) return XR_ERROR_HANDLE_INVALID;
    glm::vec3 p1, p0;
    glm::quat q1, q0;
    bool v1 = false, v0 = false;
    LocateIn(one->second, p1, q1, v1);
    LocateIn(other->second, p0, q0, v0);
    // When either side cannot be located, the answer is this identity pose with no flags. The call
    // still succeeds, so the caller has to read locationFlags.
    location->pose.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    location->pose.position = {0.0f, 0.0f, 0.0f};
    if (!v1 || !v0) return XR_SUCCESS;
    const glm::quat inverse = glm::inverse(q0);
    const glm::vec3 p = inverse * (p1 - p0);
    const glm::quat q = inverse * q1;
    location->pose.position = {p.x, p.y, p.z};
    location->pose.orientation = {q.x, q.y, q.z, q.w};
    location->locationFlags = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
                              XR_SPACE_LOCATION_POSITION_TRACKED_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrDestroySpace(XrSpace space) {
    Get().spaces.erase(reinterpret_cast<uint64_t>(space));
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateViewConfigurations(XrInstance, XrSystemId, uint32_t capacity, uint32_t* count,
                                                             XrViewConfigurationType* types) {
    *count = 1;
    if (capacity == 0) return XR_SUCCESS;
    types[0] = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrGetViewConfigurationProperties(XrInstance, XrSystemId, XrViewConfigurationType type,
                                                                XrViewConfigurationProperties* properties) {
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    properties->viewConfigurationType = type;
    properties->fovMutable = XR_FALSE;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateViewConfigurationViews(XrInstance, XrSystemId, XrViewConfigurationType type,
                                                                 uint32_t capacity, uint32_t* count,
                                                                 XrViewConfigurationView* views) {
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    *count = 2;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
    for (uint32_t i = 0; i < 2; ++i) {
        views[i].recommendedImageRectWidth = k_EyeWidth;
        views[i].recommendedImageRectHeight = k_EyeHeight;
        views[i].maxImageRectWidth = 2048;
        views[i].maxImageRectHeight = 2048;
        views[i].recommendedSwapchainSampleCount = 1;
        views[i].maxSwapchainSampleCount = 4;
    }
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateSwapchainFormats(XrSession, uint32_t capacity, uint32_t* count,
                                                           int64_t* formats) {
    *count = 2;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
    // OpenXR lists formats in order of preference, so GL_RGBA8 is offered first; xrCreateSwapchain
    // accepts just these two.
    formats[0] = GL_RGBA8;
    formats[1] = GL_SRGB8_ALPHA8;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrCreateSwapchain(XrSession, const XrSwapchainCreateInfo* info, XrSwapchain* swapchain) {
    if (info->format != GL_RGBA8 && info->format != GL_SRGB8_ALPHA8) return XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED;
    Swapchain made;
    made.width = static_cast<int>(info->width);
    made.height = static_cast<int>(info->height);
    made.textures.resize(k_Images);
    // Made in the game's context, which is current on this thread as the binding requires.
    glGenTextures(k_Images, made.textures.data());
    for (unsigned texture : made.textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->format), made.width, made.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        // The textures have level 0 only; the default minifying filter wants mipmaps and would
        // leave them incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    const uint64_t handle = NewHandle();
    // The map keeps a copy of the record; the textures named in it live until xrDestroySwapchain
    // or xrDestroySession deletes them.
    Get().swapchains[handle] = made;
    *swapchain = reinterpret_cast<XrSwapchain>(handle);
    Say(info->format == GL_SRGB8_ALPHA8 ? "swapchain srgb" : "swapchain linear");
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrDestroySwapchain(XrSwapchain swapchain) {
    State& s = Get();
    const auto found = s.swapchains.find(reinterpret_cast<uint64_t>(swapchain));
    if (found == s.swapchains.end()) return XR_ERROR_HANDLE_INVALID;
    glDeleteTextures(static_cast<GLsizei>(found->second.textures.size()), found->second.textures.data());
    s.swapchains.erase(found);
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                                          XrSwapchainImageBaseHeader* images) {
    const auto found = Get().swapchains.find(reinterpret_cast<uint64_t>(swapchain));
    if (found == Get().swapchains.end()) return XR_ERROR_HANDLE_INVALID;
    *count = static_cast<uint32_t>(found->second.textures.size());
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < *count) return XR_ERROR_SIZE_INSUFFICIENT;
    // The caller's array holds OpenGL image structures behind the base type. They are larger than
    // the base header, so indexing without the cast would use the wrong stride.
    auto* gl = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images);
    for (uint32_t i = 0; i < *count; ++i) gl[i].image = found->second.textures[i];
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrAcquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo*,
                                                       uint32_t* index) {
    auto found = Get().swapchains.find(reinterpret_cast<uint64_t>(swapchain));
    if (found == Get().swapchains.end()) return XR_ERROR_HANDLE_INVALID;
    Swapchain& chain = found->second;
    // One image may be out at a time: a second acquire before the release is refused. next moves
    // on at the release, so until then it names the image in use.
    if (chain.out) return XR_ERROR_CALL_ORDER_INVALID;
    chain.out = true;
    *index = chain.next;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrWaitSwapchainImage(XrSwapchain, const XrSwapchainImageWaitInfo*) { return XR_SUCCESS; }

XRAPI_ATTR XrResult XRAPI_CALL xrReleaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo*) {
    auto found = Get().swapchains.find(reinterpret_cast<uint64_t>(swapchain));
    if (found == Get().swapchains.end()) return XR_ERROR_HANDLE_INVALID;
    Swapchain& chain = found->second;
    if (!chain.out) return XR_ERROR_CALL_ORDER_INVALID;
    chain.out = false;
    // Remembers the finished image before next moves on. With three images, releasing index 2 sets
    // lastReleased to 2 and next to (2 + 1) % 3 = 0. The initial -1 stands for no release yet.
    chain.lastReleased = static_cast<int>(chain.next);
    chain.next = (chain.next + 1) % chain.textures.size();
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrBeginSession(XrSession, const XrSessionBeginInfo* info) {
    State& s = Get();
    if (s.lostSession) return XR_ERROR_SESSION_LOST;
    if (info->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) {
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    }
    // READY is what xrCreateSession leaves behind. A second begin is refused, because the first
    // has moved the state on to FOCUSED.
    if (s.sessionState != XR_SESSION_STATE_READY) return XR_ERROR_SESSION_NOT_READY;
    s.begun = true;
    // One period ahead, so the first xrWaitFrame finds its due time already reached and does not
    // sleep.
    s.nextDisplayTime = Now() + k_FramePeriod;
    // The game receives the three states as separate events in OpenXR's order, though the session
    // is at FOCUSED as soon as this call returns.
    QueueState(XR_SESSION_STATE_SYNCHRONIZED);
    QueueState(XR_SESSION_STATE_VISIBLE);
    QueueState(XR_SESSION_STATE_FOCUSED);
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrEndSession(XrSession) {
    State& s = Get();
    if (s.sessionState != XR_SESSION_STATE_STOPPING) return XR_ERROR_SESSION_NOT_STOPPING;
    s.begun = false;
    QueueState(XR_SESSION_STATE_IDLE);
    // xrRequestExitSession sets this flag; without it the session rests at IDLE after the end.
    if (s.exitAfterEnd) QueueState(XR_SESSION_STATE_EXITING);
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrRequestExitSession(XrSession) {
    State& s = Get();
    if (!s.begun) return XR_ERROR_SESSION_NOT_RUNNING;
    Say("exit requested");
    s.exitAfterEnd = true;
    // VISIBLE is a step down from FOCUSED, so it is queued from there alone. A focused game gets
    // VISIBLE, SYNCHRONIZED and STOPPING, an unfocused one in VISIBLE just the last two.
    if (s.sessionState == XR_SESSION_STATE_FOCUSED) QueueState(XR_SESSION_STATE_VISIBLE);
    QueueState(XR_SESSION_STATE_SYNCHRONIZED);
    QueueState(XR_SESSION_STATE_STOPPING);
    return XR_SUCCESS;
}

// Paces the game by sleeping until one period before the next display time. If the session begins
// at 0 ms, the first call returns at once and predicts 13.9 ms; the second sleeps until 13.9 ms
// and predicts 27.8.
XRAPI_ATTR XrResult XRAPI_CALL xrWaitFrame(XrSession, const XrFrameWaitInfo*, XrFrameState* state) {
    // Runs ahead of the checks below, so whatever it changes in the shared state counts for this
    // very frame.
    PollControl();
    State& s = Get();
    if (s.lostSession) return XR_ERROR_SESSION_LOST;
    if (!Running()) return XR_ERROR_SESSION_NOT_RUNNING;
    // The runtime's clock: the game waits here until its next frame is due.
    const int64_t due = s.nextDisplayTime - k_FramePeriod;
    const int64_t now = Now();
    if (due > now) std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
    // A game that has fallen behind gets a new deadline counted from now instead of a run of past
    // ones. With the next display time at 40 ms and the clock at 60 ms, it becomes 73.9 ms.
    if (s.nextDisplayTime < Now()) s.nextDisplayTime = Now() + k_FramePeriod;
    state->predictedDisplayTime = s.nextDisplayTime;
    state->predictedDisplayPeriod = k_FramePeriod;
    // In SYNCHRONIZED and STOPPING the frames go on, but the game is told not to draw.
    state->shouldRender =
        s.sessionState == XR_SESSION_STATE_VISIBLE || s.sessionState == XR_SESSION_STATE_FOCUSED ? XR_TRUE : XR_FALSE;
    s.nextDisplayTime += k_FramePeriod;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrBeginFrame(XrSession, const XrFrameBeginInfo*) {
    State& s = Get();
    if (!Running()) return XR_ERROR_SESSION_NOT_RUNNING;
    // inFrame still set means that an earlier frame was begun and not ended. XR_FRAME_DISCARDED is
    // a success code: the new frame has begun all the same.
    const bool discarded = s.inFrame;
    s.inFrame = true;
    return discarded ? XR_FRAME_DISCARDED : XR_SUCCESS;
}

// Puts each eye 0.032 m to its side along the head's own x axis, then expresses it in the base
// space as xrLocateSpace does. With the head unturned at (0, 1.7, 0) and the base at the origin,
// the left eye is at (-0.032, 1.7, 0).
XRAPI_ATTR XrResult XRAPI_CALL xrLocateViews(XrSession, const XrViewLocateInfo* info, XrViewState* viewState,
                                             uint32_t capacity, uint32_t* count, XrView* views) {
    State& s = Get();
    *count = 2;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
    const auto base = s.spaces.find(reinterpret_cast<uint64_t>(info->space));
    if (base == s.spaces.end()) return XR_ERROR_HANDLE_INVALID;
    glm::vec3 p0;
    glm::quat q0;
    bool valid = false;
    LocateIn(base->second, p0, q0, valid);
    const Pose& head = s.devices[Head];
    viewState->viewStateFlags = 0;
    for (int eye = 0; eye < 2; ++eye) {
        views[eye].fov = EyeFov(eye);
        const glm::vec3 offset((eye == 0 ? -0.5f : 0.5f) * k_Ipd, 0.0f, 0.0f);
        const glm::vec3 position = head.position + head.rotation * offset;
        const glm::quat inverse = glm::inverse(q0);
        const glm::vec3 p = inverse * (position - p0);
        const glm::quat q = inverse * head.rotation;
        views[eye].pose.position = {p.x, p.y, p.z};
        views[eye].pose.orientation = {q.x, q.y, q.z, q.w};
    }
    // The poses above are written in either case; without these flags the caller must not use
    // them. They need both a located base space and a tracked head.
    if (valid && head.tracked) {
        viewState->viewStateFlags = XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT |
                                    XR_VIEW_STATE_POSITION_TRACKED_BIT | XR_VIEW_STATE_ORIENTATION_TRACKED_BIT;
    }
    return XR_SUCCESS;
}

}  // namespace calls

}  // namespace scripted

// Repeats the calls defined above, in the same order. Lookup in Negotiate.cpp reaches a call
// through a function named scripted_ plus the call's name, so a new call has to be entered in the
// lists too.
SCRIPTED_EXPORT(xrEnumerateEnvironmentBlendModes)
SCRIPTED_EXPORT(xrCreateSession)
SCRIPTED_EXPORT(xrDestroySession)
SCRIPTED_EXPORT(xrEnumerateReferenceSpaces)
SCRIPTED_EXPORT(xrCreateReferenceSpace)
SCRIPTED_EXPORT(xrGetReferenceSpaceBoundsRect)
SCRIPTED_EXPORT(xrLocateSpace)
SCRIPTED_EXPORT(xrDestroySpace)
SCRIPTED_EXPORT(xrEnumerateViewConfigurations)
SCRIPTED_EXPORT(xrGetViewConfigurationProperties)
SCRIPTED_EXPORT(xrEnumerateViewConfigurationViews)
SCRIPTED_EXPORT(xrEnumerateSwapchainFormats)
SCRIPTED_EXPORT(xrCreateSwapchain)
SCRIPTED_EXPORT(xrDestroySwapchain)
SCRIPTED_EXPORT(xrEnumerateSwapchainImages)
SCRIPTED_EXPORT(xrAcquireSwapchainImage)
SCRIPTED_EXPORT(xrWaitSwapchainImage)
SCRIPTED_EXPORT(xrReleaseSwapchainImage)
SCRIPTED_EXPORT(xrBeginSession)
SCRIPTED_EXPORT(xrEndSession)
SCRIPTED_EXPORT(xrRequestExitSession)
SCRIPTED_EXPORT(xrWaitFrame)
SCRIPTED_EXPORT(xrBeginFrame)
SCRIPTED_EXPORT(xrLocateViews)
