/*
 * Finds an OpenXR runtime that can work with OpenGL, opens an instance on it and looks for a
 * head-mounted display. Find does this in steps, each needing the one before: extension check,
 * instance, then system. A failure at any of these returns null, and the destructor frees an
 * instance already created. Before a session is made on the result, AcceptsOpenGl must be called
 * with the game's context version. The instance must outlive the sessions made from it.
 */
#include "engine/xr/XrRuntime.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/Log.h"
#include "engine/xr/XrCall.h"

// Last: the X headers define words (None, Bool) that our own headers use.
#include <epoxy/glx.h>
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

namespace eng::xr {
namespace {

// Works before any instance exists. The first call, with capacity 0, returns the count and the
// second fills the list; with no runtime installed the call fails, which reads the same as a
// missing extension.
bool HasExtension(const char* name) {
    uint32_t count = 0;
    if (XR_FAILED(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr))) return false;
    std::vector<XrExtensionProperties> found(count, XrExtensionProperties{XR_TYPE_EXTENSION_PROPERTIES});
    if (XR_FAILED(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, found.data()))) return false;
    for (const XrExtensionProperties& extension : found) {
        if (std::strcmp(extension.extensionName, name) == 0) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Runtime> Runtime::Find(const std::string& applicationName) {
    // The loader writes its own complaints to the error stream when there is no runtime; the one
    // line below says it plainly, unless the user asked the loader to speak.
    setenv("XR_LOADER_DEBUG", "none", 0);
    if (!HasExtension(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME)) {
        LogInfo("No headset: no OpenXR runtime with OpenGL is installed; playing on the desktop");
        return nullptr;
    }
    std::unique_ptr<Runtime> runtime(new Runtime());
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    // The struct starts zeroed after its type, and copying one byte less than the size keeps the
    // last zero as terminator. With a size of 128, a name of 200 characters is cut to 127.
    std::strncpy(info.applicationInfo.applicationName, applicationName.c_str(), XR_MAX_APPLICATION_NAME_SIZE - 1);
    std::strncpy(info.applicationInfo.engineName, applicationName.c_str(), XR_MAX_ENGINE_NAME_SIZE - 1);
    info.applicationInfo.applicationVersion = 1;
    info.applicationInfo.engineVersion = 1;
    // Asks for the 1.0 interface, which is all the calls here rely on.
    info.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    // Without this extension enabled on the instance, the OpenGL requirements function could not
    // be looked up and a GLX session could not be created.
    const char* extensions[] = {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
    info.enabledExtensionCount = 1;
    info.enabledExtensionNames = extensions;
    const XrResult created = xrCreateInstance(&info, &runtime->m_Instance);
    if (XR_FAILED(created)) {
        // Keeps the destructor from destroying an instance that was never made.
        runtime->m_Instance = XR_NULL_HANDLE;
        LogInfo("No headset: the OpenXR runtime would not start (result {}); playing on the desktop",
                static_cast<int>(created));
        return nullptr;
    }
    XrInstanceProperties properties{XR_TYPE_INSTANCE_PROPERTIES};
    // The name is a nicety for the log, so failure leaves it empty and the search goes on.
    if (XR_SUCCEEDED(xrGetInstanceProperties(runtime->m_Instance, &properties))) {
        runtime->m_RuntimeName = properties.runtimeName;
    }
    XrSystemGetInfo systemInfo{XR_TYPE_SYSTEM_GET_INFO};
    systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    // This is where a runtime without a connected headset is told apart from one that has it.
    const XrResult system = xrGetSystem(runtime->m_Instance, &systemInfo, &runtime->m_System);
    if (XR_FAILED(system)) {
        LogInfo("No headset: {} sees none connected; playing on the desktop", runtime->m_RuntimeName);
        // Dropping the unique_ptr destroys the instance made above.
        return nullptr;
    }
    XrSystemProperties systemProperties{XR_TYPE_SYSTEM_PROPERTIES};
    if (XR_SUCCEEDED(xrGetSystemProperties(runtime->m_Instance, runtime->m_System, &systemProperties))) {
        runtime->m_SystemName = systemProperties.systemName;
    }
    LogInfo("Headset: {} on {}", runtime->m_SystemName, runtime->m_RuntimeName);
    return runtime;
}

Runtime::~Runtime() {
    if (m_Instance != XR_NULL_HANDLE) xrDestroyInstance(m_Instance);
}

bool Runtime::AcceptsOpenGl(int major, int minor) const {
    // An extension's function is not exported by the loader, so its address has to be fetched from
    // the instance.
    PFN_xrGetOpenGLGraphicsRequirementsKHR requirements = nullptr;
    if (!Succeeded(m_Instance,
                   xrGetInstanceProcAddr(m_Instance, "xrGetOpenGLGraphicsRequirementsKHR",
                                         reinterpret_cast<PFN_xrVoidFunction*>(&requirements)),
                   "finding the OpenGL requirements")) {
        return false;
    }
    XrGraphicsRequirementsOpenGLKHR wanted{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    if (!Succeeded(m_Instance, requirements(m_Instance, m_System, &wanted), "asking the OpenGL requirements")) {
        return false;
    }
    // XrVersion packs major above minor above patch in one integer, so a plain comparison orders
    // versions: 4.5 is less than 4.6, and 3.3 less than 4.0.
    const XrVersion offered = XR_MAKE_VERSION(major, minor, 0);
    if (offered < wanted.minApiVersionSupported) {
        LogWarning("Headset: it needs OpenGL {}.{}, the context is {}.{}",
                   XR_VERSION_MAJOR(wanted.minApiVersionSupported), XR_VERSION_MINOR(wanted.minApiVersionSupported),
                   major, minor);
        return false;
    }
    return true;
}

// The path starts as XR_NULL_PATH, and the text itself serves as the label for the check, so a
// message can show which path was refused.
XrPath Runtime::Path(const char* text) const {
    XrPath path = XR_NULL_PATH;
    Succeeded(m_Instance, xrStringToPath(m_Instance, text, &path), text);
    return path;
}

}  // namespace eng::xr
