#pragma once
// A running headset: the session on the runtime with its spaces, actions and eye images, its life
// from ready to exit, and its frames, which the runtime paces. The tracking device and the frame
// loop's system share it; it outlives whichever of them goes first.

#include <openxr/openxr.h>

#include <array>
#include <memory>
#include <optional>

#include "engine/render/GlContext.h"
#include "engine/render/StereoFrame.h"
#include "engine/scene/Event.h"
#include "engine/tracking/TrackingTypes.h"
#include "engine/xr/XrActions.h"
#include "engine/xr/XrRuntime.h"
#include "engine/xr/XrSpaces.h"
#include "engine/xr/XrSwapchain.h"

namespace eng::xr {

// Where the session stands in its life, as the runtime last told it.
enum class SessionPhase : uint8_t {
    Idle,          // made, not yet ready
    Ready,         // begun at the runtime's word; frames run
    Synchronized,  // frames are paced, nothing shown yet
    Visible,       // shown, but another application has the input
    Focused,       // shown, and the input is ours
    Stopping,      // the runtime takes the headset back; the session ends
    LossPending,   // the runtime is going away
    Exiting,       // the runtime asks the game to close
    Ended,         // nothing more will come of it
};

const char* PhaseName(SessionPhase phase);

class Headset {
public:
    // A session on the runtime that shares this GLX context; nothing (logged) when it cannot be made.
    static std::shared_ptr<Headset> Open(std::unique_ptr<Runtime> runtime, const GlxHandles& glx, int glMajor,
                                         int glMinor);
    ~Headset();
    Headset(const Headset&) = delete;
    Headset& operator=(const Headset&) = delete;

    // At the start of a frame: the runtime's news, then, while the session runs, the wait for the
    // runtime's moment, the frame's beginning, the input and the poses at the predicted display time.
    void BeginFrame();
    // The eyes to draw this frame from the head camera, when the runtime wants a picture.
    std::optional<StereoFrame> EyesFor(Camera& head);
    // At the end of a frame: the images back to the runtime and the frame ended.
    void EndFrame();
    // Ends the session and lets the runtime go (a dedicated server's start, or the game's end).
    void Shutdown();

    SessionPhase Phase() const { return m_Phase; }
    bool Focused() const { return m_Phase == SessionPhase::Focused; }
    // The runtime is gone or the session is over for good.
    bool Over() const { return m_Phase == SessionPhase::Ended; }
    bool ExitRequested() const { return m_ExitRequested; }
    // The frames run: between the session's beginning and its end.
    bool Running() const { return m_Begun; }

    TrackedPose Pose(TrackedNode node) const;
    ControlReading Read(InputControl control) const;
    Vec2 Stick(Handedness hand) const;
    bool CanVibrate(Handedness hand) const;
    bool Vibrate(Handedness hand, float amplitude, float duration);

    // The runtime moved the play space's origin (a recentre).
    Event<> originMoved;

private:
    Headset() = default;
    bool MakeSession(const GlxHandles& glx);
    bool MakeEyes();
    void PollEvents();
    void OnStateChanged(XrSessionState state);
    void Begin();
    void End();
    void Lose(const char* why);
    void DestroySession();
    void LocatePoses();
    // One line when a device's tracking starts or stops.
    void ReportTracking();
    bool LocateEyes(XrSpace space, std::array<XrView, 2>& views) const;

    std::unique_ptr<Runtime> m_Runtime;
    std::unique_ptr<Actions> m_Actions;
    XrSession m_Session = XR_NULL_HANDLE;
    Spaces m_Spaces;
    std::array<std::unique_ptr<EyeSwapchain>, 2> m_Eyes;
    XrEnvironmentBlendMode m_Blend = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    SessionPhase m_Phase = SessionPhase::Idle;
    bool m_Begun = false;
    bool m_ExitRequested = false;

    // This frame's.
    bool m_InFrame = false;
    bool m_ShouldRender = false;
    bool m_EyesOut = false;
    XrTime m_DisplayTime = 0;
    std::array<TrackedPose, 3> m_Poses{};
    std::array<bool, 3> m_WasTracked{};
    std::array<XrView, 2> m_SubmitViews{};
};

}  // namespace eng::xr
