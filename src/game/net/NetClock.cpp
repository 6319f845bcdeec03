#include "game/net/NetClock.h"

#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"

namespace qm {

namespace {

// A measured offset this close to the current one is noise and is smoothed in; a larger jump is
// a real change of the server's clock and is taken at once.
constexpr double k_OffsetSnap = 0.25;   // s
constexpr double k_OffsetFollow = 0.1;  // share of the difference taken each frame
constexpr float k_MaxSampleAge = 1.0f;  // s; an older stamp counts as this old
constexpr float k_FirstJitter = 0.01f;  // s, assumed jitter after the first sample
constexpr float k_LagFollow = 0.05f;    // share of each new age taken into the averages
constexpr float k_JitterMargin = 2.5f;  // jitters of headroom in the delay
constexpr float k_DelayRate = 0.05f;    // s of delay change per real second at most

const bool k_ResetRegistered = [] {
    eng::RegisterProcessReset(&NetClock::Reset);
    return true;
}();

const NetConfig& Settings() { return GameConfig::Instance().net; }

}  // namespace

double NetClock::Now() { return eng::Time::Now() + s_Offset; }

double NetClock::FixedNow() { return eng::Time::FixedNow() + s_Offset; }

float NetClock::InterpolationDelay() { return s_InterpDelay > 0.0f ? s_InterpDelay : Settings().interpolationDelay; }

void NetClock::ObserveRemoteSample(double stamp) {
    // A stamp that is no number has no age, and one NaN would poison the averages for good.
    if (!s_Valid || std::isnan(stamp)) return;
    // Clamped before narrowing, so that a stamp from far away cannot overflow the float.
    double seconds = Now() - stamp;
    if (!(seconds > 0.0)) seconds = 0.0;  // a stamp from the future, or the same instant
    if (seconds > static_cast<double>(k_MaxSampleAge)) seconds = static_cast<double>(k_MaxSampleAge);
    const float age = static_cast<float>(seconds);

    if (s_LagEma < 0.0f) {
        s_LagEma = age;
        s_LagJitter = k_FirstJitter;
        return;
    }
    const float mean = s_LagEma;
    s_LagJitter += (std::abs(age - mean) - s_LagJitter) * k_LagFollow;
    s_LagEma = mean + (age - mean) * k_LagFollow;
}

void NetClock::Sync(std::optional<double> listeningServerTime) {
    if (!listeningServerTime) {
        GoOffline();
        return;
    }
    TakeOffset(*listeningServerTime - eng::Time::Now());
    s_Valid = true;
    if (!(s_InterpDelay > 0.0f)) s_InterpDelay = Settings().interpolationDelay;
    // Until a remote sample has been seen there is nothing to adapt to.
    if (s_LagEma < 0.0f) return;
    AdaptDelay();
}

void NetClock::GoOffline() {
    // The jitter stays: it is overwritten with the first sample of the next session anyway.
    s_Valid = false;
    s_Offset = 0;
    s_LagEma = -1.0f;
    s_InterpDelay = Settings().interpolationDelay;
}

void NetClock::TakeOffset(double measured) {
    if (s_Valid && std::abs(measured - s_Offset) <= k_OffsetSnap) {
        s_Offset += (measured - s_Offset) * k_OffsetFollow;
    } else {
        s_Offset = measured;
    }
}

void NetClock::AdaptDelay() {
    const NetConfig& net = Settings();
    // Samples arrive this late on average, spread by the jitter, and one tick apart.
    const uint32_t ticks = net.tickRate > 1 ? net.tickRate : 1;
    float target = s_LagEma + k_JitterMargin * s_LagJitter + 1.0f / static_cast<float>(ticks);
    if (target < net.minInterpolationDelay) {
        target = net.minInterpolationDelay;
    } else if (target > net.maxInterpolationDelay) {
        target = net.maxInterpolationDelay;
    }
    // Slowly, in real time: a jump of the delay would show as a jerk of every remote body.
    s_InterpDelay = eng::MoveTowards(s_InterpDelay, target, k_DelayRate * eng::Time::RealDelta());
}

void NetClock::Reset() {
    s_Offset = 0;
    s_Valid = false;
    s_InterpDelay = -1.0f;
    s_LagEma = -1.0f;
    s_LagJitter = 0.0f;
}

}  // namespace qm
