// Kept apart from the window code: the X headers define words (None, Bool, Status) that would
// otherwise leak into it.

#include <epoxy/glx.h>

#include "engine/render/GlContext.h"

namespace eng {

void GlContext::TakeGlxHandles() {
    m_Glx.reset();
    Display* display = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    if (!display || !context) return;
    int configId = 0;
    if (glXQueryContext(display, context, GLX_FBCONFIG_ID, &configId) != Success) return;
    const int attributes[] = {GLX_FBCONFIG_ID, configId, None};
    int found = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &found);
    if (!configs) return;
    GlxHandles handles;
    if (found > 0) {
        handles.display = display;
        handles.fbConfig = configs[0];
        handles.drawable = glXGetCurrentDrawable();
        handles.context = context;
        int visual = 0;
        glXGetFBConfigAttrib(display, configs[0], GLX_VISUAL_ID, &visual);
        handles.visualId = static_cast<uint32_t>(visual);
    }
    XFree(configs);
    if (handles.display) m_Glx = handles;
}

}  // namespace eng
