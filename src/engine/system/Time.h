#pragma once
// The clocks of the frame loop. The loop advances them; anything may read them. Game time runs at
// the time scale and hands each frame at most `MaxFrameStep`; inside a physics step `Now` and
// `Delta` are that step's. Unscaled time ignores the scale; real time is the wall clock since start.

#include <cstdint>

namespace eng {

class Time {
public:
    // Game time at the start of this frame, or of this physics step while one runs (s).
    static double Now();
    // Game time of the current (or last) physics step (s).
    static double FixedNow();
    // Game seconds this frame covers, or the fixed step inside a physics step.
    static float Delta();
    static float FixedStep() { return s_FixedStep; }
    static float MaxFrameStep() { return s_MaxFrameStep; }
    static float Scale() { return s_Scale; }
    // Unscaled time: the frame's real seconds, capped like game time but not scaled.
    static double UnscaledNow() { return s_UnscaledNow; }
    static float UnscaledDelta() { return s_UnscaledDelta; }
    // Seconds on the wall clock since the process started (read now, not at the frame's start), or
    // on a stepped real clock the real seconds the frames have been handed so far.
    static double RealNow();
    // Real seconds the loop has measured up to this frame's start, uncapped and unscaled. Timed waits
    // on real time read this, so that a test's simulated clock drives them too.
    static double FrameRealNow() { return s_FrameRealNow; }
    // Real seconds since the previous frame, uncapped and unscaled.
    static float RealDelta() { return s_RealDelta; }
    static int64_t FrameCount() { return s_FrameCount; }
    static bool InPhysicsStep() { return s_InPhysicsStep; }

    static void SetFixedStep(float seconds);
    static void SetMaxFrameStep(float seconds);
    static void SetScale(float scale);
    // A test that steps its frames with chosen deltas can put the wall clock on the same footing:
    // RealNow then reads FrameRealNow, so that what keeps its time on RealNow, as the network
    // sessions do, counts the seconds the frames carry however long those frames really take.
    static void SetSteppedRealClock(bool stepped);
    static bool SteppedRealClock() { return s_SteppedRealClock; }

    // The frame loop's side. `realDelta` is what the clock measured since the last frame; the
    // game delta is that, capped and scaled. Tests drive a simulated clock through the same calls.
    static void BeginFrame(double realDelta);
    static void BeginPhysicsStep();  // advances fixed time by one step
    static void EndPhysicsStep();
    // How many physics steps are due so that fixed time catches up with frame time.
    static int PhysicsStepsDue();

    // Back to the start: time 0, default steps, scale 1, the wall clock.
    static void Reset();

private:
    static inline double s_FrameNow = 0;
    static inline double s_FixedNow = 0;
    static inline float s_FrameDelta = 0;
    static inline float s_FixedStep = 1.0f / 50.0f;
    static inline float s_MaxFrameStep = 0.1f;  // s; one long hitch must not become one huge step
    static inline float s_Scale = 1;
    static inline double s_UnscaledNow = 0;
    static inline float s_UnscaledDelta = 0;
    static inline double s_FrameRealNow = 0;
    static inline float s_RealDelta = 0;
    static inline int64_t s_FrameCount = 0;
    static inline bool s_InPhysicsStep = false;
    static inline bool s_SteppedRealClock = false;
};

}  // namespace eng
