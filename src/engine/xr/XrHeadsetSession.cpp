// The session's life: made on the game's GLX context, begun when the runtime is ready, ended when
// it stops, let go when the runtime is lost or asks the game to close.

#include <vector>

#include "engine/system/Log.h"
#include "engine/xr/XrCall.h"
#include "engine/xr/XrHeadset.h"

// Last: the X headers define words (None, Bool) that our own headers use.
#include <epoxy/glx.h>
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

namespace eng::xr {

// The return after the switch covers a value outside the enum.
const char* PhaseName(SessionPhase phase) {
    switch (phase) {
        case SessionPhase::Idle:
            return "idle";
        case SessionPhase::Ready:
            return "ready";
        case SessionPhase::Synchronized:
            return "synchronized";
        case SessionPhase::Visible:
            return "visible";
        case SessionPhase::Focused:
            return "focused";
        case SessionPhase::Stopping:
            return "stopping";
        case SessionPhase::LossPending:
            return "loss pending";
        case SessionPhase::Exiting:
            return "exiting";
        case SessionPhase::Ended:
            return "ended";
    }
    return "unknown";
}

// Takes the runtime over even when it fails: each early return drops the half-made headset, whose
// destructor runs Shutdown and releases what had been made.
std::shared_ptr<Headset> Headset::Open(std::unique_ptr<Runtime> runtime, const GlxHandles& glx, int glMajor,
                                       int glMinor) {
    if (!runtime) return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<Headset> headset(new Headset());
    headset->m_Runtime = std::move(runtime);
    // Has to come before MakeSession, because the runtime refuses a session until its OpenGL
    // requirements have been asked for.
    if (!headset->m_Runtime->AcceptsOpenGl(glMajor, glMinor)) return nullptr;
    headset->m_Actions = std::make_unique<Actions>(*headset->m_Runtime);
    if (!headset->MakeSession(glx)) return nullptr;
    return headset;
}

// After an explicit Shutdown or a loss this does nothing, as m_Runtime is already null.
Headset::~Headset() { Shutdown(); }

bool Headset::MakeSession(const GlxHandles& glx) {
    const XrInstance instance = m_Runtime->Instance();
    // Names the context, display and drawable the game renders with, so that the eye textures made
    // by the runtime can be used in that context. The binding is chained through info.next and
    // must live until xrCreateSession returns.
    XrGraphicsBindingOpenGLXlibKHR binding{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
    binding.xDisplay = static_cast<Display*>(glx.display);
    binding.visualid = glx.visualId;
    binding.glxFBConfig = static_cast<GLXFBConfig>(glx.fbConfig);
    binding.glxDrawable = glx.drawable;
    binding.glxContext = static_cast<GLXContext>(glx.context);
    XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO};
    info.next = &binding;
    info.systemId = m_Runtime->System();
    if (!Succeeded(instance, xrCreateSession(instance, &info, &m_Session), "starting a session")) {
        m_Session = XR_NULL_HANDLE;
        return false;
    }
    // Stops at the first failure; DestroySession copes with members not yet made, so one call
    // clears any partial result.
    if (!m_Spaces.Make(instance, m_Session) || !m_Actions->Attach(m_Session) || !MakeEyes()) {
        DestroySession();
        return false;
    }
    uint32_t count = 0;
    // The first call asks for the count and the second fills the list. If the first fails or finds
    // none, m_Blend keeps its opaque default.
    if (XR_SUCCEEDED(xrEnumerateEnvironmentBlendModes(instance, m_Runtime->System(),
                                                      XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &count, nullptr)) &&
        count > 0) {
        std::vector<XrEnvironmentBlendMode> modes(count);
        xrEnumerateEnvironmentBlendModes(instance, m_Runtime->System(), XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO,
                                         count, &count, modes.data());
        // Runtimes list blend modes in their order of preference, so the first is the one this
        // headset favours.
        m_Blend = modes.front();
    }
    return true;
}

// Exactly two views are required because the eye, view and layer arrays all hold two.
bool Headset::MakeEyes() {
    const XrInstance instance = m_Runtime->Instance();
    uint32_t count = 0;
    if (!Succeeded(instance,
                   xrEnumerateViewConfigurationViews(instance, m_Runtime->System(),
                                                     XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &count, nullptr),
                   "listing the eyes") ||
        count != 2) {
        LogWarning("Headset: it does not show two eyes");
        return false;
    }
    std::vector<XrViewConfigurationView> views(count, XrViewConfigurationView{XR_TYPE_VIEW_CONFIGURATION_VIEW});
    xrEnumerateViewConfigurationViews(instance, m_Runtime->System(), XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, count,
                                      &count, views.data());
    for (size_t i = 0; i < m_Eyes.size(); ++i) {
        m_Eyes[i] = EyeSwapchain::Make(instance, m_Session, views[i]);
        // An eye already made is left in m_Eyes for MakeSession's DestroySession to drop.
        if (!m_Eyes[i]) return false;
    }
    LogInfo("Headset: two eyes of {}x{}{}", m_Eyes[0]->Width(), m_Eyes[0]->Height(), m_Eyes[0]->Srgb() ? ", sRGB" : "");
    return true;
}

void Headset::PollEvents() {
    if (!m_Runtime) return;
    const XrInstance instance = m_Runtime->Instance();
    XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
    // m_Runtime is tested again on every pass because handling an event can end in Lose, which
    // destroys the instance; the test then keeps the old handle from being polled.
    while (m_Runtime && xrPollEvent(instance, &event) == XR_SUCCESS) {
        switch (event.type) {
            case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
                // The buffer is large enough for any event and starts with the same header, so the
                // cast is valid once the type has been matched.
                OnStateChanged(reinterpret_cast<const XrEventDataSessionStateChanged&>(event).state);
                break;
            case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
                // A change to another kind of space is ignored: with the stage as play space, a
                // recentre of the local space raises nothing.
                if (reinterpret_cast<const XrEventDataReferenceSpaceChangePending&>(event).referenceSpaceType ==
                    m_Spaces.PlayType()) {
                    originMoved.Raise();
                }
                break;
            case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
                Lose("the runtime is going away");
                // Lose has destroyed the instance, so polling cannot go on.
                return;
            case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED:
                LogInfo("Headset: controllers changed");
                break;
            default:
                break;
        }
        // The runtime overwrote the buffer, type included, and the next poll needs it tagged as an
        // empty event buffer again.
        event = XrEventDataBuffer{XR_TYPE_EVENT_DATA_BUFFER};
    }
}

void Headset::OnStateChanged(XrSessionState state) {
    switch (state) {
        case XR_SESSION_STATE_IDLE:
            m_Phase = SessionPhase::Idle;
            break;
        case XR_SESSION_STATE_READY:
            // The phase is set before Begin, so that if the session is lost there, the Ended set
            // by Lose is not overwritten.
            m_Phase = SessionPhase::Ready;
            Begin();
            break;
        case XR_SESSION_STATE_SYNCHRONIZED:
            m_Phase = SessionPhase::Synchronized;
            break;
        case XR_SESSION_STATE_VISIBLE:
            m_Phase = SessionPhase::Visible;
            break;
        case XR_SESSION_STATE_FOCUSED:
            m_Phase = SessionPhase::Focused;
            break;
        case XR_SESSION_STATE_STOPPING:
            m_Phase = SessionPhase::Stopping;
            End();
            break;
        case XR_SESSION_STATE_LOSS_PENDING:
            m_Phase = SessionPhase::LossPending;
            Lose("the session was lost");
            // Lose has already logged and set Ended, so the line at the bottom is skipped.
            return;
        case XR_SESSION_STATE_EXITING:
            m_Phase = SessionPhase::Exiting;
            // The Exiting phase is replaced by Ended within this same call, so this flag is what
            // tells the game afterwards that it was asked to close. The runtime object itself is
            // kept until Shutdown.
            m_ExitRequested = true;
            LogInfo("Headset: the runtime asks the game to close");
            DestroySession();
            m_Phase = SessionPhase::Ended;
            return;
        default:
            // An unknown state leaves the phase as it was.
            return;
    }
    LogInfo("Headset: session {}", PhaseName(m_Phase));
}

// The m_Begun test keeps a repeated ready event from beginning a running session twice.
void Headset::Begin() {
    if (m_Begun || m_Session == XR_NULL_HANDLE) return;
    XrSessionBeginInfo info{XR_TYPE_SESSION_BEGIN_INFO};
    info.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    const XrResult result = xrBeginSession(m_Session, &info);
    if (IsLoss(result)) {
        Lose("the session was lost as it began");
        return;
    }
    // If beginning fails, m_Begun stays false and BeginFrame goes no further than polling events.
    m_Begun = Succeeded(m_Runtime->Instance(), result, "beginning the session");
}

// Called as the state turns to stopping, which is when the runtime accepts xrEndSession. The
// session and its images are kept, so a later ready event can begin it again.
void Headset::End() {
    if (!m_Begun) return;
    // A frame begun but not ended would be left hanging in the runtime.
    if (m_InFrame) EndFrame();
    m_Begun = false;
    m_Poses = {};
    Succeeded(m_Runtime->Instance(), xrEndSession(m_Session), "ending the session");
}

// The order matters: DestroySession still uses the actions, and the actions were built on the
// runtime, so the runtime goes last. With m_Runtime null, a later Shutdown returns at once.
void Headset::Lose(const char* why) {
    LogWarning("Headset: {}; playing on without it", why);
    DestroySession();
    m_Actions.reset();
    m_Runtime.reset();
    m_Phase = SessionPhase::Ended;
}

// Swapchains and spaces belong to the session, so they are let go before it is destroyed. Handles
// and flags are reset as well, so a second call finds nothing left to do.
void Headset::DestroySession() {
    for (auto& eye : m_Eyes) {
        // Hands back an image still out, as when a session goes in the middle of a frame.
        if (eye) eye->Release();
        eye.reset();
    }
    if (m_Actions) m_Actions->Forget();
    m_Spaces.Forget();
    if (m_Session != XR_NULL_HANDLE) xrDestroySession(m_Session);
    m_Session = XR_NULL_HANDLE;
    m_Begun = false;
    m_InFrame = false;
    m_EyesOut = false;
    m_Poses = {};
}

void Headset::Shutdown() {
    if (!m_Runtime) return;
    if (m_Begun && m_Session != XR_NULL_HANDLE) {
        if (m_InFrame) EndFrame();
        // A running session may be ended only once the runtime has stopped it; the game is closing
        // now, so it says it is leaving and lets the session go without waiting for the answer.
        if (m_Phase == SessionPhase::Stopping) {
            xrEndSession(m_Session);
        } else {
            xrRequestExitSession(m_Session);
        }
        m_Begun = false;
    }
    // Goes through the same order as Lose, but without the warning.
    DestroySession();
    m_Actions.reset();
    m_Runtime.reset();
    m_Phase = SessionPhase::Ended;
}

}  // namespace eng::xr
