/*
 * Gives the scripted runtime one list of OpenXR entry points and one way to export them.
 * SCRIPTED_CALLS is a list macro: it applies whatever macro it is handed to each call name in
 * turn. SCRIPTED_EXPORT makes a C-linkage function, scripted_ plus the name, that returns the
 * address of the definition in scripted::calls. Its return type is the OpenXR PFN type for that
 * name, so a definition whose signature differs from the header's fails to compile.
 * XR_USE_GRAPHICS_API_OPENGL has to be defined before openxr_platform.h is included, or the OpenGL
 * types and the requirements call are not declared.
 */
#pragma once
// Every entry point the scripted runtime offers, declared once: the proc-address table and the
// definitions both follow this list.

#include <openxr/openxr.h>
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

// A call's definition is scripted::calls::<name>; the table reaches it through this.
#define SCRIPTED_EXPORT(name) \
    extern "C" PFN_##name scripted_##name() { return &scripted::calls::name; }

// The underscore is the macro to apply, so with M passed in, the first item becomes
// M(xrEnumerateInstanceExtensionProperties). A name added here also needs a definition in
// scripted::calls and a SCRIPTED_EXPORT line. Each line but the last must end in a backslash.
#define SCRIPTED_CALLS(_)                     \
    _(xrEnumerateInstanceExtensionProperties) \
    _(xrCreateInstance)                       \
    _(xrDestroyInstance)                      \
    _(xrGetInstanceProperties)                \
    _(xrPollEvent)                            \
    _(xrResultToString)                       \
    _(xrStructureTypeToString)                \
    _(xrGetSystem)                            \
    _(xrGetSystemProperties)                  \
    _(xrEnumerateEnvironmentBlendModes)       \
    _(xrCreateSession)                        \
    _(xrDestroySession)                       \
    _(xrEnumerateReferenceSpaces)             \
    _(xrCreateReferenceSpace)                 \
    _(xrGetReferenceSpaceBoundsRect)          \
    _(xrCreateActionSpace)                    \
    _(xrLocateSpace)                          \
    _(xrDestroySpace)                         \
    _(xrEnumerateViewConfigurations)          \
    _(xrGetViewConfigurationProperties)       \
    _(xrEnumerateViewConfigurationViews)      \
    _(xrEnumerateSwapchainFormats)            \
    _(xrCreateSwapchain)                      \
    _(xrDestroySwapchain)                     \
    _(xrEnumerateSwapchainImages)             \
    _(xrAcquireSwapchainImage)                \
    _(xrWaitSwapchainImage)                   \
    _(xrReleaseSwapchainImage)                \
    _(xrBeginSession)                         \
    _(xrEndSession)                           \
    _(xrRequestExitSession)                   \
    _(xrWaitFrame)                            \
    _(xrBeginFrame)                           \
    _(xrEndFrame)                             \
    _(xrLocateViews)                          \
    _(xrStringToPath)                         \
    _(xrPathToString)                         \
    _(xrCreateActionSet)                      \
    _(xrDestroyActionSet)                     \
    _(xrCreateAction)                         \
    _(xrDestroyAction)                        \
    _(xrSuggestInteractionProfileBindings)    \
    _(xrAttachSessionActionSets)              \
    _(xrGetCurrentInteractionProfile)         \
    _(xrGetActionStateBoolean)                \
    _(xrGetActionStateFloat)                  \
    _(xrGetActionStateVector2f)               \
    _(xrGetActionStatePose)                   \
    _(xrSyncActions)                          \
    _(xrEnumerateBoundSourcesForAction)       \
    _(xrGetInputSourceLocalizedName)          \
    _(xrApplyHapticFeedback)                  \
    _(xrStopHapticFeedback)                   \
    _(xrGetOpenGLGraphicsRequirementsKHR)

namespace scripted {
// Shaped like OpenXR's own xrGetInstanceProcAddr: the result code is returned and the pointer
// comes back through function.
XrResult GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function);
}
