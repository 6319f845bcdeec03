/*
 * Ties the window and its graphics context to the frame loop. Install keeps a system only when
 * both the context and the device came up. The frame start turns window events into a new screen
 * size, keyboard state or a quit; the end of the frame decides whether to draw, draws the cameras
 * through the device and presents the result. The device lives on the context, so it is made after
 * it and released before it, and the queries return empty values while either is missing.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/DrawEpoch.h"
#include "engine/render/Keyboard.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Application.h"
#include "engine/scene/FrameCost.h"
#include "engine/system/Log.h"

namespace eng {

namespace {
RenderSystem* s_Instance = nullptr;
}

RenderSystem::RenderSystem(const WindowSettings& settings) : m_Context(GlContext::Open(settings)) {
    if (m_Context) m_Device = std::make_unique<detail::RenderDevice>(*m_Context);
    // Set even when no device could be made; Install then drops the object and the destructor
    // clears the pointer again.
    s_Instance = this;
}

RenderSystem::~RenderSystem() {
    // The device's buffers go before the context they live in.
    m_Device.reset();
    m_Context.reset();
    if (s_Instance == this) s_Instance = nullptr;
}

RenderSystem* RenderSystem::Install(const WindowSettings& settings) {
    if (Application::IsBatchMode()) return nullptr;
    auto system = std::make_unique<RenderSystem>(settings);
    if (!system->Ready()) return nullptr;
    return static_cast<RenderSystem*>(&Application::AddSystem(std::move(system)));
}

RenderSystem* RenderSystem::Instance() { return s_Instance; }

bool RenderSystem::HasWindow() const { return m_Context && m_Context->HasWindow(); }

IVec2 RenderSystem::ScreenSize() const { return m_Device ? m_Device->ScreenSize() : IVec2(0); }

void RenderSystem::SetScreenSize(IVec2 size) {
    if (m_Device && !HasWindow()) m_Device->SetScreenSize(size);
}

void* RenderSystem::NativeWindow() const { return m_Context ? m_Context->NativeWindow() : nullptr; }

void* RenderSystem::NativeContext() const { return m_Context ? m_Context->NativeContext() : nullptr; }

void RenderSystem::SetEventTap(std::function<void(const void* event)> tap) {
    if (m_Context) m_Context->SetEventTap(std::move(tap));
}

Image RenderSystem::ReadScreen(int channels) const { return m_Device ? m_Device->ReadScreen(channels) : Image{}; }

void RenderSystem::OnFrameStart() {
    if (!m_Context) return;
    const WindowEvents events = m_Context->PollEvents();
    if (HasWindow()) Keyboard::ReadWindow();
    if (events.resized && m_Device) {
        // The device takes the new size first, so that handlers of Resized already see it in
        // ScreenSize().
        m_Device->SetScreenSize(events.size);
        Resized.Raise(events.size);
    }
    if (events.closeRequested) {
        LogInfo("Window closed");
        Application::Quit(0);
    }
}

std::optional<GlxHandles> RenderSystem::Glx() const {
    if (!m_Context) return std::nullopt;
    return m_Context->Glx();
}

void RenderSystem::OnEndOfFrame() {
    if (!m_Device) return;
    if (!HasWindow() && !m_FrameRequested && !m_Stereo) return;
    // One request is used up per drawing, so several RequestFrame calls before the same frame end
    // still give one picture.
    m_FrameRequested = false;
    DrawFrame();
    // The overlay and the swap are the driver's work too.
    const FrameCost::LeftOut drawing;
    if (HasWindow()) DrawOverWindow.Raise();
    // The context is told about the interval only when the count differs from the last one set
    // here.
    if (m_SwapInterval != Application::VSyncCount()) {
        m_SwapInterval = Application::VSyncCount();
        m_Context->SetSwapInterval(m_SwapInterval);
    }
    m_Context->Present();
}

void RenderSystem::DrawFrame() {
    if (!m_Device) return;
    detail::NextDrawEpoch();
    std::vector<Camera*> cameras = Camera::AllEnabled();
    // Stable, so that cameras of equal depth keep the order in which AllEnabled() gave them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    FrameStats frame;
    const std::optional<StereoFrame> stereo = std::move(m_Stereo);
    // Moving from an optional leaves it engaged, so without this reset the next frame would pass
    // for a stereo frame too.
    m_Stereo.reset();
    Camera* head = stereo ? stereo->camera.Get() : nullptr;
    if (head) {
        m_LastEyes = stereo->eyes;
        // The saved eyes let go of their targets, so that LastEyes() does not keep the images
        // alive after this frame.
        for (EyeView& eye : *m_LastEyes) eye.target.reset();
    }
    for (Camera* camera : cameras) {
        // The list was taken before the first draw, so a camera switched off since then is skipped
        // here.
        if (!camera->IsActiveAndEnabled()) continue;
        frame += camera == head ? m_Device->DrawStereo(*camera, *stereo) : m_Device->DrawCamera(*camera);
    }
    m_LastFrame = frame;
    ++m_FramesDrawn;
    FrameCost::Note("cameras", frame.cameras);
    FrameCost::Note("draw_calls", frame.drawCalls);
    FrameCost::Note("triangles", frame.triangles);
    FrameCost::Note("shadow_draw_calls", frame.shadowDrawCalls);
    FrameCost::Note("shadow_triangles", frame.shadowTriangles);
}

// Lets go of the graphics ahead of the destructor; the null checks in the other methods turn later
// calls into no-ops.
void RenderSystem::OnShutdown() {
    m_Device.reset();
    m_Context.reset();
}

}  // namespace eng
