#pragma once
// A knock-down as the server recorded it: every peer computes the same fall, lie and rise from these
// four fields and the time alone. 18 bytes.

#include <cstddef>
#include <cstdint>

namespace qm {

struct KnockState {
    // The fall and the rise around the time spent lying. The knock-down motion owns these numbers;
    // they stand here too because the record's end needs them.
    static constexpr float k_FallTime = 0.45f;  // s
    static constexpr float k_RiseTime = 1.0f;   // s

    double start = 0;   // server time of the blow, s; 0 means no knock-down
    float downFor = 0;  // s lying between the fall and the rise
    float yaw = 0;      // degrees; the heading the body falls toward
    uint16_t lifeId = 0;

    // Server time at which the body stands again.
    double End() const;
    bool ActiveAt(double time) const { return start > 0 && start <= time && time < End(); }

    // Exact: a NaN is never equal.
    bool Equals(const KnockState& o) const;
    bool operator==(const KnockState& o) const { return Equals(o); }
    size_t Hash() const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(start, downFor, yaw, lifeId);
    }
};

}  // namespace qm
