/*
 * Opens the process's one OpenGL 3.3 core context, either in an SDL window or, without a screen,
 * on a surfaceless EGL display. Open picks the way, and the members it fills in decide what the
 * other calls do: event polling, the swap interval and presenting have no effect without a window.
 * A generation number marks the open context and blocks a second one until the destructor clears
 * it.
 */
#include "engine/render/GlContext.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/system/Log.h"

namespace eng {

namespace {

// Zero while no context is open.
uint64_t s_Generation = 0;
// Never reset, so a context opened after another was closed gets a new number: the first is 1, the
// next 2. Something made under an older context can be told apart by it.
uint64_t s_NextGeneration = 1;

// A variable that is set but empty counts as absent.
bool DisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool XDisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    return x && *x;
}

}  // namespace

uint64_t GlContext::Generation() { return s_Generation; }

std::unique_ptr<GlContext> GlContext::Open(const WindowSettings& settings) {
    // The number is given out only at the end of a successful open, so a failed attempt does not
    // block the next one.
    if (s_Generation != 0) {
        LogError("A graphics context is already open");
        return nullptr;
    }
    std::unique_ptr<GlContext> context(new GlContext());
    // This way has no surfaceless fallback, as the caller needs the GLX handles of a real window.
    if (settings.requireGlx) {
        if (!XDisplayPresent()) {
            LogError("A headset needs an X display for its GLX context; there is none");
            return nullptr;
        }
        // SDL would take EGL on X when asked; the headset's binding speaks GLX only.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        // SDL chooses its video driver when OpenWindow starts the video subsystem, so the hints
        // have to be set before that call.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        if (!context->OpenWindow(settings)) {
            LogError("No graphics context could be made");
            return nullptr;
        }
        context->TakeGlxHandles();
        if (!context->m_Glx) {
            LogError("The window's context is not a GLX one");
            return nullptr;
        }
    } else {
        // The surfaceless way is taken when a window is not allowed, no display is named, or
        // opening the window failed. What a failed window attempt leaves behind, SDL's video
        // subsystem, is shut down by the destructor.
        const bool opened = (settings.allowWindow && DisplayPresent() && context->OpenWindow(settings)) ||
                            context->OpenSurfaceless(settings);
        if (!opened) {
            LogError("No graphics context could be made");
            return nullptr;
        }
    }
    s_Generation = s_NextGeneration++;
    // glGetString needs a current context; both ways of opening leave theirs current.
    LogInfo("Graphics: OpenGL {} on {}, {}{}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)), context->HasWindow() ? "window" : "no window",
            context->m_Glx ? ", GLX" : "");
    return context;
}

// Fills in the window and context members only once both exist, so a failure leaves the object
// without a window and ready for the surfaceless attempt.
bool GlContext::OpenWindow(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogWarning("No window: {}", SDL_GetError());
        return false;
    }
    // Noted at once, so that the destructor ends the subsystem even if a later step fails.
    m_SdlVideo = true;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own buffers
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                         settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        LogWarning("No window: {}", SDL_GetError());
        return false;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        LogWarning("No OpenGL 3.3 context in the window: {}", SDL_GetError());
        SDL_DestroyWindow(window);
        return false;
    }
    m_Window = window;
    m_GlContext = gl;
    int w = 0;
    int h = 0;
    // Real pixels, which can differ from the size asked for: on a high-density screen at scale 2,
    // a 1280 x 720 window may have 2560 x 1440 pixels to draw.
    SDL_GL_GetDrawableSize(window, &w, &h);
    m_Size = {w, h};
    return true;
}

namespace {

// The surfaceless display is opened once and kept for the life of the process: ending it unloads
// the driver, which then cannot free what it keeps per display, and a later context would load it
// all again.
EGLDisplay SurfacelessDisplay() {
    // Set only after the display has been initialised, so a failed attempt is not kept and the
    // next call tries again.
    static EGLDisplay s_Display = EGL_NO_DISPLAY;
    if (s_Display != EGL_NO_DISPLAY) return s_Display;
    // Asked for by address: before a display exists the loader cannot tell which EGL it speaks.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        LogWarning("No surfaceless display: the EGL platform extension is missing");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        LogWarning("No surfaceless display");
        return EGL_NO_DISPLAY;
    }
    s_Display = display;
    return s_Display;
}

}  // namespace

bool GlContext::OpenSurfaceless(const WindowSettings& settings) {
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return false;
    m_EglDisplay = display;
    // EGL starts out bound to OpenGL ES; without this call the context request below would not be
    // for desktop OpenGL.
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // With no matching config a null one is passed on, which asks the driver for a context tied to
    // no config.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found == 0) config = nullptr;
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        LogWarning("No surfaceless OpenGL 3.3 context");
        return false;
    }
    // Current without any surface, so there is no default framebuffer and drawing has to go into
    // framebuffer objects. The size kept below is therefore simply the one asked for.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        return false;
    }
    m_EglContext = context;
    m_Size = {settings.width, settings.height};
    return true;
}

// Also cleans up after an open that stopped halfway, hence the test of each member. The GL context
// goes before its window, and the window before the video subsystem.
GlContext::~GlContext() {
    if (m_GlContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_GlContext));
    if (m_Window) SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
    if (m_SdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (m_EglContext) {
        // EGL puts off destroying a context that is still current, so it is released first. The
        // display stays open for a later context.
        eglMakeCurrent(m_EglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_EglDisplay, m_EglContext);
    }
    s_Generation = 0;
}

// Empties SDL's queue without waiting. The tap sees each event before it is handled here; without
// a window no event is read and the tap is not called.
WindowEvents GlContext::PollEvents() {
    WindowEvents events;
    if (!m_Window) return events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (m_EventTap) m_EventTap(&event);
        if (event.type == SDL_QUIT) events.closeRequested = true;
        if (event.type == SDL_WINDOWEVENT) {
            // Closing the last window makes SDL send a quit event as well; both set the same flag,
            // so the caller sees one request.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) events.closeRequested = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) events.resized = true;
        }
    }
    // Asked once after the queue is empty, so a drag that sends many size events costs one query
    // and reports the latest size.
    if (events.resized) {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_Window), &w, &h);
        m_Size = {w, h};
    }
    events.size = m_Size;
    return events;
}

void GlContext::SetSwapInterval(int interval) {
    if (m_Window) SDL_GL_SetSwapInterval(interval);
}

void GlContext::Present() {
    if (m_Window) SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_Window));
}

}  // namespace eng
