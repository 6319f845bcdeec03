#pragma once
// Each peer's one time base for what crosses the network. It estimates the server's clock as an
// offset from the local one, so that every sample is stamped in server time; it measures how old
// other peers' samples are when they arrive; and from that it sets the interpolation delay, how
// far behind server time remote players, weapons and props are shown. The same delay goes into
// every pose sent, and the server rewinds its targets by it.
//
// Main thread only. Until a network session listens it runs on local time and the configured
// delay; the per-frame component that comes with replication calls Sync early in each frame.

#include <optional>

namespace qm {

class NetClock {
public:
    // Server time at the start of this frame (of this physics step while one runs), s.
    static double Now();
    // Server time of the current physics step, s; stamps the samples taken at physics steps.
    static double FixedNow();
    // How far behind server time remote samples are shown, s.
    static float InterpolationDelay();
    // The server time at which remote samples are shown this frame.
    static double RenderTime() { return Now() - static_cast<double>(InterpolationDelay()); }
    // An offset has been taken from a running session; owners send samples only while it holds.
    static bool Valid() { return s_Valid; }
    // The smoothed age of remote samples on arrival, s; 0 before the first one.
    static float RemoteLag() { return s_LagEma < 0.0f ? 0.0f : s_LagEma; }

    // Feeds the server-time stamp of a sample just received from another peer into the lag
    // estimate. Ignored while not valid, and for a stamp that is not a number.
    static void ObserveRemoteSample(double stamp);

    // The per-frame update. `listeningServerTime` is the network's current estimate of server
    // time (s), or nullopt when there is no session or it is not listening.
    static void Sync(std::optional<double> listeningServerTime);

    // Back to the state at start-up: offline, local time, no lag estimate.
    static void Reset();

private:
    static void GoOffline();
    static void TakeOffset(double measured);
    static void AdaptDelay();

    static inline double s_Offset = 0;          // s, server time minus local frame time
    static inline bool s_Valid = false;         // an offset came from a running session
    static inline float s_InterpDelay = -1.0f;  // s; 0 or less means not yet set
    static inline float s_LagEma = -1.0f;       // s; below 0 means no estimate yet
    static inline float s_LagJitter = 0.0f;     // s, smoothed absolute deviation of the age
};

}  // namespace qm
