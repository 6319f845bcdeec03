// The instance: its one extension, its headset, paths and the runtime's names for its results.

#include <openxr/openxr_reflection.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "Calls.h"
#include "ScriptedRuntime.h"

namespace scripted {
namespace {

// One fixed handle is enough, as xrCreateInstance refuses a second living instance. It lies below
// 0x2000, where NewHandle starts, so the two cannot meet.
XrInstance TheInstance() { return reinterpret_cast<XrInstance>(uintptr_t{0x1001}); }
// Handed out by xrGetSystem and demanded back by xrGetSystemProperties. It must not be 0, which is
// XR_NULL_SYSTEM_ID.
constexpr XrSystemId k_System = 7;

// The API layers the loader put into this process, as the loaded libraries show them.
std::string LoadedLayers() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::string layers;
    while (std::getline(maps, line)) {
        const size_t at = line.find("libXrApiLayer_");
        if (at == std::string::npos) continue;
        // 14 is the length of "libXrApiLayer_", so libXrApiLayer_core_validation.so gives
        // "core_validation".
        const std::string name = line.substr(at + 14, line.find(".so", at) - at - 14);
        // A library is mapped in several pieces, each with its own line in maps, so a name already
        // listed is passed over.
        if (layers.find(name) == std::string::npos) layers += (layers.empty() ? "" : ",") + name;
    }
    return layers.empty() ? "none" : layers;
}

}  // namespace

// The one state of the runtime, made at first use. xrCreateInstance assigns over it in place, so
// references to it stay good while its contents start afresh.
State& Get() {
    static State s_State;
    return s_State;
}

// Handles are numbers used as keys, not addresses. The base keeps them from being null, and the
// counter starts again with each instance.
uint64_t NewHandle() { return 0x2000 + Get().nextHandle++; }

// Gives the same number for the same text. Numbers are the index plus one, because 0 is
// XR_NULL_PATH: the first text stored gets 1.
XrPath PathOf(const std::string& text) {
    State& s = Get();
    for (size_t i = 0; i < s.paths.size(); ++i) {
        if (s.paths[i] == text) return static_cast<XrPath>(i + 1);
    }
    s.paths.push_back(text);
    return static_cast<XrPath>(s.paths.size());
}

// The reverse of PathOf. XR_NULL_PATH and numbers not handed out give an empty string, which
// xrPathToString reports as an invalid path.
std::string TextOf(XrPath path) {
    const State& s = Get();
    if (path == XR_NULL_PATH || path > s.paths.size()) return {};
    return s.paths[path - 1];
}

namespace calls {

// Follows OpenXR's two-call habit: a capacity of 0 asks for the count alone, and the second call
// fills the array.
XRAPI_ATTR XrResult XRAPI_CALL xrEnumerateInstanceExtensionProperties(const char* layerName, uint32_t capacity,
                                                                      uint32_t* count,
                                                                      XrExtensionProperties* properties) {
    if (layerName) return XR_ERROR_API_LAYER_NOT_PRESENT;
    if (!count) return XR_ERROR_VALIDATION_FAILURE;
    *count = 1;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < 1) return XR_ERROR_SIZE_INSUFFICIENT;
    std::strcpy(properties[0].extensionName, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
    properties[0].extensionVersion = XR_KHR_opengl_enable_SPEC_VERSION;
    return XR_SUCCESS;
}

// Both refusals come before the reset, so a failed call leaves the state as it was.
XRAPI_ATTR XrResult XRAPI_CALL xrCreateInstance(const XrInstanceCreateInfo* info, XrInstance* instance) {
    State& s = Get();
    if (s.instance) return XR_ERROR_LIMIT_REACHED;
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
        if (std::strcmp(info->enabledExtensionNames[i], XR_KHR_OPENGL_ENABLE_EXTENSION_NAME) != 0) {
            return XR_ERROR_EXTENSION_NOT_PRESENT;
        }
    }
    // Paths, actions, spaces and queued events of an earlier instance all go here. The flag must
    // be set after this, or the reset would clear it.
    s = State{};
    s.instance = true;
    *instance = TheInstance();
    // Must come before the greeting, which Say would otherwise drop for want of a socket.
    ConnectControl();
    Say("hello layers=" + LoadedLayers());
    return XR_SUCCESS;
}

// The control socket stays open, so the next instance greets the test over the same connection.
XRAPI_ATTR XrResult XRAPI_CALL xrDestroyInstance(XrInstance) {
    Say("bye");
    Get().instance = false;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrGetInstanceProperties(XrInstance, XrInstanceProperties* properties) {
    properties->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
    std::strcpy(properties->runtimeName, "Scripted test runtime");
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrResultToString(XrInstance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE]) {
#define SCRIPTED_RESULT(name, number) \
    case name:                        \
        std::strcpy(buffer, #name);   \
        return XR_SUCCESS;
    switch (value) {
        // The list macro from the reflection header writes one returning case per result. The
        // default label follows the last of them, so unknown values alone reach the snprintf and
        // the return below.
        XR_LIST_ENUM_XrResult(SCRIPTED_RESULT) default
            : std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "XR_UNKNOWN_%d", static_cast<int>(value));
    }
#undef SCRIPTED_RESULT
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrStructureTypeToString(XrInstance, XrStructureType value,
                                                       char buffer[XR_MAX_STRUCTURE_NAME_SIZE]) {
#define SCRIPTED_TYPE(name, number) \
    case name:                      \
        std::strcpy(buffer, #name); \
        return XR_SUCCESS;
    switch (value) {
        // Built like xrResultToString, with its own wording for types the header does not list.
        XR_LIST_ENUM_XrStructureType(SCRIPTED_TYPE) default
            : std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XR_UNKNOWN_STRUCTURE_TYPE_%d",
                            static_cast<int>(value));
    }
#undef SCRIPTED_TYPE
    return XR_SUCCESS;
}

// A head-mounted display is the one form factor offered; a handheld one is refused.
XRAPI_ATTR XrResult XRAPI_CALL xrGetSystem(XrInstance, const XrSystemGetInfo* info, XrSystemId* system) {
    if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY) return XR_ERROR_FORM_FACTOR_UNAVAILABLE;
    *system = k_System;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrGetSystemProperties(XrInstance, XrSystemId system, XrSystemProperties* properties) {
    if (system != k_System) return XR_ERROR_SYSTEM_INVALID;
    properties->systemId = k_System;
    properties->vendorId = 0;
    std::strcpy(properties->systemName, "Scripted headset");
    properties->graphicsProperties.maxSwapchainImageWidth = 2048;
    properties->graphicsProperties.maxSwapchainImageHeight = 2048;
    properties->graphicsProperties.maxLayerCount = 4;
    properties->trackingProperties.orientationTracking = XR_TRUE;
    properties->trackingProperties.positionTracking = XR_TRUE;
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrGetOpenGLGraphicsRequirementsKHR(XrInstance, XrSystemId,
                                                                  XrGraphicsRequirementsOpenGLKHR* requirements) {
    // The range of OpenGL versions announced to the game, 3.3 up to 4.6.
    requirements->minApiVersionSupported = XR_MAKE_VERSION(3, 3, 0);
    requirements->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
    return XR_SUCCESS;
}

// OpenXR paths begin with a slash, so null, empty and relative texts are refused before PathOf can
// store them.
XRAPI_ATTR XrResult XRAPI_CALL xrStringToPath(XrInstance, const char* text, XrPath* path) {
    if (!text || text[0] != '/') return XR_ERROR_PATH_FORMAT_INVALID;
    *path = PathOf(text);
    return XR_SUCCESS;
}

// The count includes the terminating zero: "/user/hand/left" has 15 characters and reports 16. It
// is set before the capacity check, so a caller whose buffer is too small learns the size to
// bring.
XRAPI_ATTR XrResult XRAPI_CALL xrPathToString(XrInstance, XrPath path, uint32_t capacity, uint32_t* count,
                                              char* buffer) {
    const std::string text = TextOf(path);
    if (text.empty()) return XR_ERROR_PATH_INVALID;
    *count = static_cast<uint32_t>(text.size() + 1);
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < *count) return XR_ERROR_SIZE_INSUFFICIENT;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL xrPollEvent(XrInstance, XrEventDataBuffer* event) {
    // Commands are taken in before the queue is looked at, so what the test has just sent can act
    // in this same call.
    PollControl();
    State& s = Get();
    // One event is handed over per call; the game calls again until it gets this result.
    if (s.events.empty()) return XR_EVENT_UNAVAILABLE;
    *event = s.events.front();
    s.events.pop_front();
    return XR_SUCCESS;
}

}  // namespace calls
}  // namespace scripted

// The macro pastes each name after scripted_, so a misspelt one fails to compile here.
SCRIPTED_EXPORT(xrEnumerateInstanceExtensionProperties)
SCRIPTED_EXPORT(xrCreateInstance)
SCRIPTED_EXPORT(xrDestroyInstance)
SCRIPTED_EXPORT(xrGetInstanceProperties)
SCRIPTED_EXPORT(xrResultToString)
SCRIPTED_EXPORT(xrStructureTypeToString)
SCRIPTED_EXPORT(xrGetSystem)
SCRIPTED_EXPORT(xrGetSystemProperties)
SCRIPTED_EXPORT(xrGetOpenGLGraphicsRequirementsKHR)
SCRIPTED_EXPORT(xrStringToPath)
SCRIPTED_EXPORT(xrPathToString)
SCRIPTED_EXPORT(xrPollEvent)
