#pragma once
// The graphics context: an SDL window where there is a display, surfaceless EGL where there is none.
// Both give the same OpenGL 3.3 core context, so the same client runs either way; without a window
// the "screen" is an off-screen picture that is drawn only when something reads it.
// Engine internal: only the renderer's own sources include it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Vector.h"

namespace eng {

struct WindowSettings {
    std::string title = "Quillmarch";
    int width = 1280;         // px
    int height = 720;         // px
    bool allowWindow = true;  // false: always surfaceless, even with a display (tests)
    // A headset takes the picture from a GLX context: then only an X window will do, and without
    // one there is no context at all.
    bool requireGlx = false;
};

// What a headset runtime needs to share the context: Display*, GLXFBConfig, GLXDrawable and
// GLXContext, and the X visual's id.
struct GlxHandles {
    void* display = nullptr;
    void* fbConfig = nullptr;
    unsigned long drawable = 0;
    void* context = nullptr;
    uint32_t visualId = 0;
};

// What the window reported since the last poll.
struct WindowEvents {
    bool closeRequested = false;
    bool resized = false;
    IVec2 size{0};
};

class GlContext {
public:
    // Opens a window when a display answers and windows are allowed, else a surfaceless context.
    // Nothing (with an error logged) when neither can be made.
    static std::unique_ptr<GlContext> Open(const WindowSettings& settings);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool HasWindow() const { return m_Window != nullptr; }
    // The window's own handles (SDL_Window, SDL_GLContext), for a layer that draws into the window
    // itself; null without a window.
    void* NativeWindow() const { return m_Window; }
    void* NativeContext() const { return m_GlContext; }
    // Sees every window event the poll takes (an SDL_Event), before the context reads it.
    void SetEventTap(std::function<void(const void* event)> tap) { m_EventTap = std::move(tap); }
    IVec2 Size() const { return m_Size; }
    WindowEvents PollEvents();
    void SetSwapInterval(int interval);
    // Shows the drawn frame in the window; nothing without one.
    void Present();
    // The handles of a GLX context, taken when it was made; nothing for any other kind.
    std::optional<GlxHandles> Glx() const { return m_Glx; }

    // The one live context's number, or 0 when none is open. GPU objects made under another number
    // belong to a context that is gone and are remade rather than freed.
    static uint64_t Generation();

private:
    GlContext() = default;
    bool OpenWindow(const WindowSettings& settings);
    bool OpenSurfaceless(const WindowSettings& settings);
    void TakeGlxHandles();

    void* m_Window = nullptr;      // SDL_Window
    void* m_GlContext = nullptr;   // SDL_GLContext
    void* m_EglDisplay = nullptr;  // EGLDisplay
    void* m_EglContext = nullptr;  // EGLContext
    bool m_SdlVideo = false;
    std::optional<GlxHandles> m_Glx;
    IVec2 m_Size{0};
    std::function<void(const void* event)> m_EventTap;
};

}  // namespace eng
