/*
 * Holds the one settings object that Current() hands out by reference and registers a process
 * reset that restores its defaults.
 */
#include "engine/render/RenderSettings.h"

#include "engine/system/ProcessState.h"

namespace eng {

namespace {
RenderSettings s_Settings;
const bool k_ResetRegistered = [] {
    RegisterProcessReset([] { s_Settings = RenderSettings{}; });
    return true;
}();
}  // namespace

RenderSettings& RenderSettings::Current() { return s_Settings; }

}  // namespace eng
