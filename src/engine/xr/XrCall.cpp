/*
 * Sorts the runtime's results: failures are logged, and those that end its use are told apart.
 */
#include "engine/xr/XrCall.h"

#include "engine/system/Log.h"

namespace eng::xr {

bool Succeeded(XrInstance instance, XrResult result, const char* what) {
    if (XR_SUCCEEDED(result)) return true;
    char text[XR_MAX_RESULT_STRING_SIZE] = {};
    // Naming a result needs an instance; without one, or if that fails too, the number is logged.
    if (instance == XR_NULL_HANDLE || XR_FAILED(xrResultToString(instance, result, text))) {
        LogWarning("Headset: {} failed: result {}", what, static_cast<int>(result));
    } else {
        LogWarning("Headset: {} failed: {}", what, text);
    }
    return false;
}

bool IsLoss(XrResult result) {
    return result == XR_ERROR_SESSION_LOST || result == XR_ERROR_INSTANCE_LOST || result == XR_ERROR_RUNTIME_FAILURE;
}

}  // namespace eng::xr
