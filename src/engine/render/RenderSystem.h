#pragma once
// The renderer in the frame loop. At the start of each frame it reads the window (a close quits the
// application with code 0; a resize changes the screen); at the end of each frame it draws every
// enabled camera, lowest depth first, and shows the picture. Without a window it draws only the
// frames something asks for (RequestFrame), since nobody would see the others.
// Batch mode ("-headless") and a dedicated server have no graphics at all: Install adds nothing.

#include <functional>
#include <memory>
#include <optional>

#include "engine/render/FrameStats.h"
#include "engine/render/GlContext.h"
#include "engine/render/StereoFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/Event.h"

namespace eng {

namespace detail {
class RenderDevice;
}

class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(const WindowSettings& settings);
    ~RenderSystem() override;

    // Adds the render system to the application unless it runs in batch mode; the system, or
    // nothing when there is to be no graphics or no context could be made.
    static RenderSystem* Install(const WindowSettings& settings = {});
    // The installed system, or nullptr.
    static RenderSystem* Instance();

    bool Ready() const { return m_Device != nullptr; }
    bool HasWindow() const;
    IVec2 ScreenSize() const;
    // Without a window: sets the size of the off-screen screen.
    void SetScreenSize(IVec2 size);
    // Without a window: the next end of frame draws (screenshots ask this way).
    void RequestFrame() { m_FrameRequested = true; }
    // The screen as last drawn, rows from the top.
    Image ReadScreen(int channels = 3) const;
    // What the last drawn frame cost, summed over its cameras.
    const FrameStats& LastFrame() const { return m_LastFrame; }
    // Frames drawn so far.
    int FramesDrawn() const { return m_FramesDrawn; }
    // The platform handles of the context, when it is a GLX one (a headset needs them).
    std::optional<GlxHandles> Glx() const;

    // This frame's eyes: the end of the frame draws them, with or without a window, and forgets
    // them. A headset hands them over each frame it is to be shown.
    void SetStereoFrame(StereoFrame frame) { m_Stereo = std::move(frame); }
    // The eyes of the last stereo frame drawn (their images let go), or none when none was.
    const std::optional<std::array<EyeView, 2>>& LastEyes() const { return m_LastEyes; }

    // The window changed size (the new size in pixels).
    Event<IVec2> Resized;
    // Raised with a window after its frame is drawn and before it is shown: what draws here lands
    // in the window only, never in a picture read from a camera.
    Event<> DrawOverWindow;

    // The window's handles (SDL_Window, SDL_GLContext); null without a window.
    void* NativeWindow() const;
    void* NativeContext() const;
    // Sees each window event (an SDL_Event) as the frame start polls it.
    void SetEventTap(std::function<void(const void* event)> tap);

    void OnFrameStart() override;
    void OnEndOfFrame() override;
    void OnShutdown() override;

    // Draws every enabled camera now, as the end of a frame would.
    void DrawFrame();

private:
    std::unique_ptr<GlContext> m_Context;
    std::unique_ptr<detail::RenderDevice> m_Device;
    FrameStats m_LastFrame;
    int m_FramesDrawn = 0;
    int m_SwapInterval = -1;
    bool m_FrameRequested = false;
    std::optional<StereoFrame> m_Stereo;
    std::optional<std::array<EyeView, 2>> m_LastEyes;
};

}  // namespace eng
