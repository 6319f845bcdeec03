/*
 * Joins the headset to the frame loop and steers who paces it. Install opens the headset and
 * passes it to both the system and the tracking device; the constructor then publishes the system
 * through s_Instance. OnFrameStart begins the headset's frame, then acts on the state that leaves:
 * quit, fall back to the desktop, or adjust pacing. OnLateFrame gives the renderer the eye views,
 * and OnEndOfFrame closes what OnFrameStart began.
 */
#include "engine/xr/XrSystem.h"

#include <epoxy/gl.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/tracking/DesktopDevice.h"
#include "engine/tracking/TrackedPoseDriver.h"
#include "engine/tracking/TrackingSystem.h"
#include "engine/xr/XrDevice.h"
#include "engine/xr/XrHeadset.h"

namespace eng {
namespace {

constexpr const char* k_ApplicationName = "Quillmarch";

XrSystem* s_Instance = nullptr;

// The camera the headset's eyes look through: the enabled one that rides on the tracked head.
Camera* HeadCamera() {
    // The first match wins. The driver has to sit on the camera's own object and follow the head
    // node, so a camera driven by another node is passed over.
    for (Camera* camera : Camera::AllEnabled()) {
        const auto* driver = camera->Object().GetComponent<TrackedPoseDriver>();
        if (camera->IsActiveAndEnabled() && driver && driver->Node() == TrackedNode::Head) return camera;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<xr::Runtime> XrSystem::Find() { return xr::Runtime::Find(k_ApplicationName); }

bool XrSystem::Install(std::unique_ptr<xr::Runtime> runtime) {
    RenderSystem* render = RenderSystem::Instance();
    const std::optional<GlxHandles> glx = render ? render->Glx() : std::nullopt;
    // A null runtime returns without a log line; only a runtime that was found but has no GLX
    // context to use gets the warning here.
    if (!runtime || !glx) {
        if (runtime) LogWarning("Headset: the picture has no GLX context to share; playing on the desktop");
        return false;
    }
    // Reads the version of the context current on this thread, so Install has to run with the
    // window's context current.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    std::shared_ptr<xr::Headset> headset = xr::Headset::Open(std::move(runtime), *glx, major, minor);
    if (!headset) {
        LogWarning("Headset: no session could be started; playing on the desktop");
        return false;
    }
    // Nothing is registered before this point, so the failure returns above leave both the loop
    // and the tracking device as they were.
    Application::AddSystem(std::make_unique<XrSystem>(headset));
    TrackingSystem::Install(std::make_unique<XrDevice>(headset));
    return true;
}

XrSystem* XrSystem::Instance() { return s_Instance; }

// The instance stays published after OnShutdown until it is destroyed, so the headset's Shutdown
// can be reached from both places.
void XrSystem::ShutdownRuntime() {
    if (s_Instance && s_Instance->m_Headset) s_Instance->m_Headset->Shutdown();
}

XrSystem::XrSystem(std::shared_ptr<xr::Headset> headset) : m_Headset(std::move(headset)) { s_Instance = this; }

XrSystem::~XrSystem() {
    if (s_Instance == this) s_Instance = nullptr;
}

void XrSystem::OnFrameStart() {
    if (!m_Headset) return;
    m_Headset->BeginFrame();
    // Quit comes before the Over check because FallBack asks QuitRequested to decide whether a
    // desktop device is still needed.
    if (m_Headset->ExitRequested()) Application::Quit(0);
    if (m_Headset->Over()) {
        FallBack();
        return;
    }
    PaceFrames();
}

void XrSystem::PaceFrames() {
    // While frames run, the runtime's wait is the clock; the window must not wait for its own.
    const bool paced = m_Headset->Running();
    // Acts only when pacing changes hands, so the frame rate and swap interval are not set again
    // every frame.
    if (paced == m_Paced) return;
    m_Paced = paced;
    Application::SetTargetFrameRate(paced ? 0 : k_IdleFrameRate);
    if (paced) {
        // Saved on the first takeover only. If the session stops and starts again, VSyncCount
        // would return the 0 set below and the window's own value would be lost.
        if (m_WindowVSync < 0) m_WindowVSync = Application::VSyncCount();
        Application::SetVSyncCount(0);
    }
}

void XrSystem::OnLateFrame() {
    if (!m_Headset || !m_Headset->Running()) return;
    Camera* head = HeadCamera();
    RenderSystem* render = RenderSystem::Instance();
    if (!head || !render) return;
    if (std::optional<StereoFrame> eyes = m_Headset->EyesFor(*head)) render->SetStereoFrame(std::move(*eyes));
}

void XrSystem::OnEndOfFrame() {
    if (m_Headset) m_Headset->EndFrame();
}

void XrSystem::OnShutdown() {
    if (m_Headset) m_Headset->Shutdown();
}

void XrSystem::FallBack() {
    // OnFrameStart comes here on every frame while the headset is over; the restore must happen
    // once, or it would undo later changes to the frame rate.
    if (m_FellBack) return;
    m_FellBack = true;
    // The window paces the desktop again, as it did before the headset.
    Application::SetTargetFrameRate(0);
    // Still -1 when the runtime never paced a frame; the swap interval was then never touched.
    if (m_WindowVSync >= 0) Application::SetVSyncCount(m_WindowVSync);
    // A game told to close has no more frames to play; any other loss leaves the desktop in charge.
    if (Application::QuitRequested()) return;
    // Replaces the device only while it is the headset's, so another device installed since then
    // stays.
    if (dynamic_cast<XrDevice*>(TrackingSystem::CurrentDevice())) {
        TrackingSystem::Install(std::make_unique<DesktopDevice>());
    }
}

}  // namespace eng
