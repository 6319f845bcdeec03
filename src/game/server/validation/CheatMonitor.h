#pragma once
// Turns one player's refused input into a score over a sliding window of whole seconds, and past the
// configured thresholds into a verdict: flag the player for the moderation log, or remove the player.
// Fed by the pose and blade validation, the server's checks of thrown items, its own test of a head
// that runs too fast for too long, and a count of pose messages per second.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "game/config/NetConfig.h"

namespace qm {

enum class CheatKind : uint8_t {
    None = 0,            // a reason text that is not classified; never scored
    Malformed = 1,       // numbers that cannot be a pose at all
    Speed = 2,           // head, hand or item moved faster than a body can
    Reach = 3,           // a limb or item too far from where it belongs
    Bounds = 4,          // outside the arena or at an impossible height
    Timestamp = 5,       // stamped out of range, out of order or for another life
    Throw = 6,           // a thrown item's flight that physics cannot explain
    SustainedSpeed = 7,  // a head that kept up a running speed nobody can hold
    Flood = 8,           // too many pose messages in one second
};

struct CheatVerdict {
    bool flag = false;  // write a moderation note
    bool kick = false;  // remove the player
    CheatKind kind = CheatKind::None;
    float score = 0.0f;  // the window's sum after this refusal
    std::string detail;  // the refusal's detail, passed through
};

class CheatMonitor {
public:
    static constexpr int Kinds = 9;  // None included; every per-kind array has this many entries

    explicit CheatMonitor(const NetConfig& cfg);

    // The kind of a validator's reason text, by exact comparison; None for any other text or null.
    static CheatKind Classify(const char* reason);
    static std::string_view KindName(CheatKind kind);

    // Length of the ring in whole seconds.
    int32_t Window() const;
    void Advance(int32_t second);
    float Score(double now);

    CheatVerdict Refused(CheatKind kind, double now, std::string_view detail);
    // Whether a flag verdict may be given now; taking it starts the spacing again.
    bool Reflag(double now);
    // The sustained-speed test, fed with the head of each accepted pose.
    CheatVerdict Moved(eng::Vec3 head, double time, double now);
    // A new life starts a new head trail.
    void BeginLife();
    // Counts one incoming pose message; false means drop it.
    bool Message(double now, CheatVerdict& verdict);
    std::string Summary() const;

private:
    static constexpr int32_t k_Never = INT32_MIN;

    static int32_t WholeSecond(double now);
    size_t SlotOf(int32_t second) const;
    float RingSum() const;

    NetConfig m_Cfg;
    std::array<float, Kinds> m_Weight{};
    std::array<int32_t, Kinds> m_LastSecond{};
    std::vector<float> m_Ring;
    int32_t m_RingSecond = k_Never;
    bool m_Flagged = false;
    double m_LastFlag = -std::numeric_limits<double>::infinity();
    eng::Vec3 m_TrailPos{};
    double m_TrailTime = std::numeric_limits<double>::quiet_NaN();  // NaN: no trail in this life
    int32_t m_MsgSecond = k_Never;
    int32_t m_MsgCount = 0;

public:
    // Refusals of each kind in the monitor's lifetime, never reset.
    std::array<int32_t, Kinds> counts{};
};

}  // namespace qm
