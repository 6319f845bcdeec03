/*
 * Scores one player's refused input in a ring with one slot per second, whose sum is the current
 * score. Refused is the central path: it counts the refusal, moves the ring to the present, adds
 * the weight of the kind and compares the sum with the thresholds. Moved and Message run their own
 * tests and feed what they find into it. The ring, the head trail and the message counter are
 * plain members without locking, so calls for one monitor must not overlap.
 */
#include "game/server/validation/CheatMonitor.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "engine/math/Scalar.h"
#include "game/server/validation/RefusalReasons.h"

namespace qm {

namespace {

constexpr int32_t k_MinWindow = 10;  // s; a shorter window would forget a steady cheat between refusals

// What one refusal of each kind adds to the score. Malformed numbers never come from a real headset;
// timestamp trouble comes from bad networks as often as from cheats.
constexpr std::array<float, CheatMonitor::Kinds> k_Weights{
    0.0f,  // None
    3.0f,  // Malformed
    1.0f,  // Speed
    1.0f,  // Reach
    1.0f,  // Bounds
    0.2f,  // Timestamp
    1.5f,  // Throw
    2.0f,  // SustainedSpeed
    2.0f,  // Flood
};

struct ReasonKind {
    const char* text;
    CheatKind kind;
};

// The size must equal the number of rows: a spare entry would hold a null text, which strcmp in
// Classify cannot take.
constexpr std::array<ReasonKind, 16> k_ReasonKinds{{
    {RefusalReasons::k_NonFinite, CheatKind::Malformed},
    {RefusalReasons::k_BadRotation, CheatKind::Malformed},
    {RefusalReasons::k_HeadSpeed, CheatKind::Speed},
    {RefusalReasons::k_HandSpeed, CheatKind::Speed},
    {RefusalReasons::k_SwordSpeed, CheatKind::Speed},
    {RefusalReasons::k_SwordAngularSpeed, CheatKind::Speed},
    {RefusalReasons::k_HandReach, CheatKind::Reach},
    {RefusalReasons::k_BodySpread, CheatKind::Reach},
    {RefusalReasons::k_GripFar, CheatKind::Reach},
    {RefusalReasons::k_HeadOutsideArena, CheatKind::Bounds},
    {RefusalReasons::k_HeadHeight, CheatKind::Bounds},
    {RefusalReasons::k_OutsideArena, CheatKind::Bounds},
    {RefusalReasons::k_Timestamp, CheatKind::Timestamp},
    {RefusalReasons::k_OutOfOrder, CheatKind::Timestamp},
    {RefusalReasons::k_StaleLife, CheatKind::Timestamp},
    {RefusalReasons::k_NotAtSpawn, CheatKind::Timestamp},
}};

size_t Index(CheatKind kind) { return static_cast<size_t>(kind); }

}  // namespace

// Filled with k_Never because a zero would look like an earlier refusal in second 0 and swallow
// the first real one there.
CheatMonitor::CheatMonitor(const NetConfig& cfg) : m_Cfg(cfg), m_Weight(k_Weights) { m_LastSecond.fill(k_Never); }

CheatKind CheatMonitor::Classify(const char* reason) {
    if (reason == nullptr) return CheatKind::None;
    for (const ReasonKind& entry : k_ReasonKinds) {
        // Compares the characters, not the pointers, so an equal text stored elsewhere matches
        // too.
        if (std::strcmp(entry.text, reason) == 0) return entry.kind;
    }
    return CheatKind::None;
}

std::string_view CheatMonitor::KindName(CheatKind kind) {
    switch (kind) {
        case CheatKind::None:
            return "None";
        case CheatKind::Malformed:
            return "Malformed";
        case CheatKind::Speed:
            return "Speed";
        case CheatKind::Reach:
            return "Reach";
        case CheatKind::Bounds:
            return "Bounds";
        case CheatKind::Timestamp:
            return "Timestamp";
        case CheatKind::Throw:
            return "Throw";
        case CheatKind::SustainedSpeed:
            return "SustainedSpeed";
        case CheatKind::Flood:
            return "Flood";
    }
    return "None";
}

// Rounds the configured length and raises it to the minimum: 12.5 gives 12 and 4 gives 10.
// Infinity has no integer form and also falls back to 10.
int32_t CheatMonitor::Window() const {
    const double window = static_cast<double>(m_Cfg.cheatWindow);
    if (std::isinf(window)) return k_MinWindow;
    const int32_t rounded = eng::RoundHalfEvenToInt(window);
    return rounded < k_MinWindow ? k_MinWindow : rounded;
}

int32_t CheatMonitor::WholeSecond(double now) {
    // Floor keeps seconds before zero apart: -0.5 belongs to second -1, where a plain cast would
    // give 0. The limits below are needed because converting a double outside the int32_t range is
    // undefined.
    const double second = std::floor(now);
    // An unusable clock reads as "never" rather than as some arbitrary second.
    if (!std::isfinite(second)) return k_Never;
    if (second <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (second >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(second);
}

// Needs a ring that is not empty, so Advance has to run first. The second remainder brings
// negative seconds into range: with length 10, second -3 gives -3, then 7.
size_t CheatMonitor::SlotOf(int32_t second) const {
    const int64_t length = static_cast<int64_t>(m_Ring.size());
    return static_cast<size_t>(((static_cast<int64_t>(second) % length) + length) % length);
}

// Moves the ring to the given second and clears the slots that come into use again. With length
// 10, going from 100 to 103 clears slots 1, 2 and 3, which held seconds 91 to 93. A changed
// length, a clock that went back or a jump of a whole window empties everything.
void CheatMonitor::Advance(int32_t second) {
    const int32_t length = Window();
    if (m_Ring.size() != static_cast<size_t>(length)) {
        m_Ring.assign(static_cast<size_t>(length), 0.0f);
        m_RingSecond = second;
        return;
    }
    const int64_t ahead = static_cast<int64_t>(second) - static_cast<int64_t>(m_RingSecond);
    if (m_RingSecond == k_Never || ahead < 0 || ahead >= length) {
        std::fill(m_Ring.begin(), m_Ring.end(), 0.0f);
        m_RingSecond = second;
        return;
    }
    if (ahead == 0) return;
    // Counts in 64 bits, since an int32_t would overflow after the last step when second is
    // INT32_MAX.
    for (int64_t s = static_cast<int64_t>(m_RingSecond) + 1; s <= second; ++s) {
        m_Ring[SlotOf(static_cast<int32_t>(s))] = 0.0f;
    }
    m_RingSecond = second;
}

// Summed afresh each time, so clearing a slot is enough to take its weight out of the score.
float CheatMonitor::RingSum() const {
    float sum = 0.0f;
    for (float weight : m_Ring) sum += weight;
    return sum;
}

// Not a pure read: it advances the ring, so weight that has aged out by now is gone for later
// calls too.
float CheatMonitor::Score(double now) {
    Advance(WholeSecond(now));
    return RingSum();
}

CheatVerdict CheatMonitor::Refused(CheatKind kind, double now, std::string_view detail) {
    if (kind == CheatKind::None || Index(kind) >= static_cast<size_t>(Kinds) || !m_Cfg.AntiCheat()) return {};
    // Counts every refusal, including the repeats in a burst that add no weight below.
    ++counts[Index(kind)];
    const int32_t second = WholeSecond(now);
    Advance(second);
    // A burst of the same fault within one second is one piece of evidence, not many.
    if (m_LastSecond[Index(kind)] != second) {
        m_LastSecond[Index(kind)] = second;
        m_Ring[SlotOf(second)] += m_Weight[Index(kind)];
    }

    CheatVerdict verdict;
    verdict.kind = kind;
    verdict.score = RingSum();
    verdict.detail = std::string(detail);
    const bool overKick = verdict.score >= m_Cfg.cheatKickScore;
    // With kicking switched off, a score past the kick threshold still leads to a flag.
    if (overKick && m_Cfg.cheatKick) {
        verdict.kick = true;
    } else if (overKick || verdict.score >= m_Cfg.cheatFlagScore) {
        verdict.flag = Reflag(now);
    }
    return verdict;
}

bool CheatMonitor::Reflag(double now) {
    // Returns before touching m_LastFlag, so refused attempts do not push the next flag further
    // away.
    if (m_Flagged && now - m_LastFlag < static_cast<double>(m_Cfg.cheatReflagSeconds)) return false;
    m_LastFlag = now;
    m_Flagged = true;
    return true;
}

// Measures the average horizontal speed between two trail points at least sustainedSpeedSeconds
// apart. Moving 3 m in x and 4 m in z over 2 s gives 2.5 m/s; height is ignored.
CheatVerdict CheatMonitor::Moved(eng::Vec3 head, double time, double now) {
    if (!m_Cfg.AntiCheat()) return {};
    // NaN compares false with everything, so the missing trail needs its own test. A time stamp
    // that runs backwards restarts the trail as well.
    if (std::isnan(m_TrailTime) || m_TrailTime > time) {
        m_TrailPos = head;
        m_TrailTime = time;
        return {};
    }
    const float elapsed = static_cast<float>(time - m_TrailTime);
    if (elapsed < m_Cfg.sustainedSpeedSeconds) return {};
    const eng::Vec3 from = m_TrailPos;
    // The trail moves on before the tests below, so after a gap the next span starts at this pose.
    m_TrailPos = head;
    m_TrailTime = time;
    // A longer span means the pose stream had a gap, and the average says nothing about running.
    if (elapsed > 2.0f * m_Cfg.sustainedSpeedSeconds) return {};
    const float dx = head.x - from.x;
    const float dz = head.z - from.z;
    const float speed = std::sqrt(dx * dx + dz * dz) / elapsed;
    // Only a speed known to be too high counts: with a span of no time at all (possible when the
    // span setting is 0) the speed is not a number, and that is no evidence of running.
    if (!(speed > m_Cfg.maxSustainedSpeed)) return {};
    return Refused(CheatKind::SustainedSpeed, now, fmt::format("{:.1f} m/s over {:.1f} s", speed, elapsed));
}

void CheatMonitor::BeginLife() { m_TrailTime = std::numeric_limits<double>::quiet_NaN(); }

bool CheatMonitor::Message(double now, CheatVerdict& verdict) {
    verdict = CheatVerdict{};
    const int32_t second = WholeSecond(now);
    if (second == m_MsgSecond) {
        ++m_MsgCount;
    } else {
        m_MsgSecond = second;
        m_MsgCount = 1;
    }
    // A count equal to the limit still passes. Counting goes on while the checks are off, but
    // nothing is dropped then.
    if (!m_Cfg.AntiCheat() || m_MsgCount <= m_Cfg.maxMessagesPerSecond) return true;
    verdict = Refused(CheatKind::Flood, now, fmt::format("{} messages in a second", m_MsgCount));
    return false;
}

// Lists the kinds in enumeration order and leaves out those with no refusals, for example "Speed
// 3, Flood 1".
std::string CheatMonitor::Summary() const {
    std::string text;
    for (int k = static_cast<int>(CheatKind::Malformed); k <= static_cast<int>(CheatKind::Flood); ++k) {
        const int32_t count = counts[static_cast<size_t>(k)];
        if (count == 0) continue;
        if (!text.empty()) text += ", ";
        text += fmt::format("{} {}", KindName(static_cast<CheatKind>(k)), count);
    }
    return text.empty() ? std::string("nothing refused") : text;
}

}  // namespace qm
