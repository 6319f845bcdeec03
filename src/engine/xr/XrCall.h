#pragma once
// The runtime's results, checked in one place: a failed call is logged with its name and the
// runtime's own word for the result. Engine internal to the headset folder.

#include <openxr/openxr.h>

namespace eng::xr {

// True for a success; otherwise logs "Headset: <what> failed: <result>" and gives false.
bool Succeeded(XrInstance instance, XrResult result, const char* what);

// The runtime is gone or leaving: nothing more is to be asked of it.
bool IsLoss(XrResult result);

}  // namespace eng::xr
