// The headset's frames: the runtime's wait paces the loop, poses are located at the time the frame
// will be seen, and both eyes' images go back with one projection layer.

#include "engine/math/Scalar.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "engine/xr/XrCall.h"
#include "engine/xr/XrConvert.h"
#include "engine/xr/XrHeadset.h"

namespace eng::xr {
namespace {

// Relies on the enum's values running from 0 in the order head, left hand, right hand, because the
// result indexes m_Poses and must match k_Names in ReportTracking.
size_t Slot(TrackedNode node) { return static_cast<size_t>(node); }

// Position without orientation, or the reverse, cannot place an eye, so one missing bit makes
// LocateEyes fail and EyesFor return no picture.
bool ViewsValid(XrViewStateFlags flags) {
    return (flags & XR_VIEW_STATE_POSITION_VALID_BIT) && (flags & XR_VIEW_STATE_ORIENTATION_VALID_BIT);
}

}  // namespace

// An early return leaves m_InFrame false, and EyesFor and EndFrame then do nothing, so a caller
// can run the same loop whether or not the session is up.
void Headset::BeginFrame() {
    // Events come first because they can begin, end or lose the session, and the checks below must
    // see the outcome.
    PollEvents();
    if (!m_Begun || m_Session == XR_NULL_HANDLE || m_InFrame) return;
    XrFrameWaitInfo waitInfo{XR_TYPE_FRAME_WAIT_INFO};
    XrFrameState state{XR_TYPE_FRAME_STATE};
    // Blocks until the runtime wants the next frame, which is what paces the game's loop, and
    // fills in the time that frame is expected to be seen.
    XrResult result = xrWaitFrame(m_Session, &waitInfo, &state);
    if (IsLoss(result)) return Lose("the session was lost while waiting for a frame");
    if (!Succeeded(m_Runtime->Instance(), result, "waiting for a frame")) return;
    XrFrameBeginInfo beginInfo{XR_TYPE_FRAME_BEGIN_INFO};
    result = xrBeginFrame(m_Session, &beginInfo);
    if (IsLoss(result)) return Lose("the session was lost as a frame began");
    if (!Succeeded(m_Runtime->Instance(), result, "beginning a frame")) return;
    // Set once both the wait and the beginning have succeeded, since from here the runtime expects
    // a matching xrEndFrame.
    m_InFrame = true;
    m_DisplayTime = state.predictedDisplayTime;
    m_ShouldRender = state.shouldRender == XR_TRUE;
    // Input and poses belong to the application with focus; the others see nothing tracked.
    if (Focused() && m_Actions->Sync(m_Session)) {
        LocatePoses();
    } else {
        // Default poses count as untracked, so losing focus is reported as lost tracking, once for
        // each device that had it.
        m_Poses = {};
        ReportTracking();
    }
}

// Needs m_DisplayTime from this frame's wait and a Sync just done, because a grip space follows
// the state of its action as last synchronised.
void Headset::LocatePoses() {
    m_Poses[Slot(TrackedNode::Head)] = m_Spaces.Locate(m_Spaces.View(), m_DisplayTime);
    m_Poses[Slot(TrackedNode::LeftHand)] = m_Spaces.Locate(m_Actions->GripSpace(Handedness::Left), m_DisplayTime);
    m_Poses[Slot(TrackedNode::RightHand)] = m_Spaces.Locate(m_Actions->GripSpace(Handedness::Right), m_DisplayTime);
    ReportTracking();
}

// Compares with the state last reported, so a hand tracked for a hundred frames logs one line at
// the start and one when it goes.
void Headset::ReportTracking() {
    static constexpr const char* k_Names[] = {"head", "left hand", "right hand"};
    for (size_t i = 0; i < m_Poses.size(); ++i) {
        if (m_Poses[i].tracked == m_WasTracked[i]) continue;
        m_WasTracked[i] = m_Poses[i].tracked;
        if (m_Poses[i].tracked) {
            LogInfo("Headset: {} tracked", k_Names[i]);
        } else {
            LogInfo("Headset: {} tracking lost", k_Names[i]);
        }
    }
}

bool Headset::LocateEyes(XrSpace space, std::array<XrView, 2>& views) const {
    XrViewLocateInfo info{XR_TYPE_VIEW_LOCATE_INFO};
    info.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    info.displayTime = m_DisplayTime;
    info.space = space;
    XrViewState state{XR_TYPE_VIEW_STATE};
    // The runtime checks the type member of every element, so the views are tagged before the call
    // fills them.
    views.fill(XrView{XR_TYPE_VIEW});
    uint32_t count = 0;
    if (XR_FAILED(xrLocateViews(m_Session, &info, &state, 2, &count, views.data())) || count != 2) return false;
    return ViewsValid(state.viewStateFlags);
}

std::optional<StereoFrame> Headset::EyesFor(Camera& head) {
    // The last test stops a second call in one frame from acquiring again while the first call's
    // images are still out.
    if (!m_InFrame || !m_ShouldRender || m_EyesOut) return std::nullopt;
    std::array<XrView, 2> onHead{};
    if (!LocateEyes(m_Spaces.View(), onHead)) return std::nullopt;
    // The eyes are drawn from where the head camera stands in play space, which is the tracked head
    // while the session has focus and the last pose it was given otherwise. The runtime is told that
    // pose, not the head's live one: else, while another application has the focus or the head has
    // lost tracking, the world would ride along with every turn of the head.
    const Vec3 headPosition = head.GetTransform().LocalPosition();
    const Quat headRotation = head.GetTransform().LocalRotation();
    StereoFrame frame;
    frame.camera = head;
    for (size_t i = 0; i < m_Eyes.size(); ++i) {
        EyeView& eye = frame.eyes[i];
        // Offsets are converted to our frame before they meet the head's transform, as mixing the
        // two handednesses would put the eyes in the wrong place.
        eye.position = FromRuntime(onHead[i].pose.position);
        eye.rotation = FromRuntime(onHead[i].pose.orientation);
        eye.fov = FromRuntime(onHead[i].fov);
        // Copied whole to keep the runtime's own field of view; the next two lines replace the
        // pose, which is still relative to the head.
        m_SubmitViews[i] = onHead[i];
        // Head pose and eye offset combine into a play-space pose: an unrotated head at (0, 1.7,
        // 0) and an eye at (-0.03, 0, 0) give (-0.03, 1.7, 0), which is then converted back for
        // the runtime.
        m_SubmitViews[i].pose.position = ToRuntime(headPosition + headRotation * eye.position);
        // The product of two rotations drifts from unit length by rounding, and the runtime may
        // refuse a pose whose quaternion is not normalized.
        m_SubmitViews[i].pose.orientation = ToRuntime(Normalized(headRotation * eye.rotation));
        eye.target = m_Eyes[i]->Acquire();
        if (!eye.target) {
            // If the second eye fails, the first already holds an image. Release ignores a
            // swapchain that has none out, so both can be called, and m_EyesOut stays false so
            // that EndFrame sends no layer.
            for (auto& swapchain : m_Eyes) swapchain->Release();
            return std::nullopt;
        }
    }
    m_EyesOut = true;
    return frame;
}

// Also called by End and Shutdown to close a frame that is still open.
void Headset::EndFrame() {
    if (!m_InFrame || m_Session == XR_NULL_HANDLE) return;
    m_InFrame = false;
    std::array<XrCompositionLayerProjectionView, 2> views{};
    XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    // The layer and its views are reached through pointers, so these locals must live until
    // xrEndFrame returns.
    const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer)};
    XrFrameEndInfo info{XR_TYPE_FRAME_END_INFO};
    info.displayTime = m_DisplayTime;
    info.environmentBlendMode = m_Blend;
    // With no eyes drawn the layer count stays 0, but the frame is still ended, because a frame
    // begun has to be matched by an end.
    if (m_EyesOut) {
        for (size_t i = 0; i < views.size(); ++i) {
            // The compositor shows the image released last, so the release has to come before
            // xrEndFrame.
            m_Eyes[i]->Release();
            views[i] = XrCompositionLayerProjectionView{XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
            views[i].pose = m_SubmitViews[i].pose;
            views[i].fov = m_SubmitViews[i].fov;
            views[i].subImage.swapchain = m_Eyes[i]->Handle();
            views[i].subImage.imageRect.extent = {m_Eyes[i]->Width(), m_Eyes[i]->Height()};
        }
        // Must be the space the submitted poses were composed in, or the compositor would place
        // the picture wrongly.
        layer.space = m_Spaces.Play();
        layer.viewCount = static_cast<uint32_t>(views.size());
        layer.views = views.data();
        info.layerCount = 1;
        info.layers = layers;
    }
    m_EyesOut = false;
    const XrResult result = xrEndFrame(m_Session, &info);
    if (IsLoss(result)) return Lose("the session was lost as a frame ended");
    Succeeded(m_Runtime->Instance(), result, "ending a frame");
}

// A node beyond the three slots reads as an untracked pose instead of running past the array.
TrackedPose Headset::Pose(TrackedNode node) const {
    const size_t slot = Slot(node);
    return slot < m_Poses.size() ? m_Poses[slot] : TrackedPose{};
}

// Without focus the reading is the default one, so a button held as focus goes does not stay
// pressed.
ControlReading Headset::Read(InputControl control) const {
    if (!Focused() || !m_Actions) return {};
    return m_Actions->Read(m_Session, control);
}

Vec2 Headset::Stick(Handedness hand) const {
    if (!Focused() || !m_Actions) return Vec2(0.0f);
    return m_Actions->Stick(m_Session, hand);
}

bool Headset::CanVibrate(Handedness hand) const {
    return Focused() && m_Actions && m_Actions->HandBound(m_Session, hand);
}

// The amplitude is limited to what the runtime takes, so 1.5 becomes 1 and -0.2 becomes 0; the
// duration is passed on unchanged.
bool Headset::Vibrate(Handedness hand, float amplitude, float duration) {
    if (!Focused() || !m_Actions) return false;
    return m_Actions->Vibrate(m_Session, hand, Clamp(amplitude, 0.0f, 1.0f), duration);
}

}  // namespace eng::xr
