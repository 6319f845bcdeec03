#include "engine/system/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/system/ProcessState.h"

namespace eng {
namespace {

const auto k_ProcessStart = std::chrono::steady_clock::now();

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&Time::Reset);
    return true;
}();

}  // namespace

double Time::Now() { return s_InPhysicsStep ? s_FixedNow : s_FrameNow; }

double Time::FixedNow() { return s_FixedNow; }

float Time::Delta() { return s_InPhysicsStep ? s_FixedStep : s_FrameDelta; }

double Time::RealNow() {
    if (s_SteppedRealClock) return s_FrameRealNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - k_ProcessStart).count();
}

void Time::SetFixedStep(float seconds) {
    if (seconds > 0) s_FixedStep = seconds;
}

void Time::SetMaxFrameStep(float seconds) {
    if (seconds > 0) s_MaxFrameStep = seconds;
}

void Time::SetScale(float scale) {
    // An endless or undefined scale would poison game time; it is ignored.
    if (std::isfinite(scale)) s_Scale = std::max(0.0f, scale);
}

void Time::SetSteppedRealClock(bool stepped) { s_SteppedRealClock = stepped; }

void Time::BeginFrame(double realDelta) {
    // A clock that ran backwards or reported nothing usable adds nothing, so one bad
    // reading (NaN or infinity) cannot poison every clock for the rest of the run.
    if (!(realDelta > 0) || !std::isfinite(realDelta)) realDelta = 0;
    const float capped = static_cast<float>(std::clamp(realDelta, 0.0, static_cast<double>(s_MaxFrameStep)));
    s_UnscaledDelta = capped;
    s_FrameRealNow += realDelta;
    s_RealDelta = static_cast<float>(realDelta);
    s_UnscaledNow += capped;
    // A fast-forward may not hand one frame more game time than the cap either.
    s_FrameDelta = std::min(capped * s_Scale, s_MaxFrameStep);
    s_FrameNow += s_FrameDelta;
    ++s_FrameCount;
}

int Time::PhysicsStepsDue() {
    // A small tolerance so that a frame of exactly one step is not split into none or two.
    const double behind = s_FrameNow - s_FixedNow + 1e-9;
    return behind <= 0 ? 0 : static_cast<int>(behind / s_FixedStep);
}

void Time::BeginPhysicsStep() {
    s_FixedNow += s_FixedStep;
    s_InPhysicsStep = true;
}

void Time::EndPhysicsStep() { s_InPhysicsStep = false; }

void Time::Reset() {
    s_FrameNow = 0;
    s_FixedNow = 0;
    s_FrameDelta = 0;
    s_FixedStep = 1.0f / 50.0f;
    s_MaxFrameStep = 0.1f;
    s_Scale = 1;
    s_UnscaledNow = 0;
    s_UnscaledDelta = 0;
    s_FrameRealNow = 0;
    s_RealDelta = 0;
    s_FrameCount = 0;
    s_InPhysicsStep = false;
    s_SteppedRealClock = false;
}

}  // namespace eng
