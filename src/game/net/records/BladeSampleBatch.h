#pragma once
// Up to six blade samples of one item, sent together once per network tick: a 32-bit count, then
// that many samples (4 to 460 bytes). The count is clamped to 0..6 right after it is read or
// written, so a peer's count of -3 reads no samples and one of 9 reads six.

#include <array>
#include <cstdint>

#include "game/net/records/BladeSample.h"

namespace qm {

struct BladeSampleBatch {
    static constexpr int Capacity = 6;

    int32_t count = 0;  // only the first `count` samples are meaningful
    // Always all six entries, so reading a batch never allocates.
    std::array<BladeSample, Capacity> samples{};

    static BladeSampleBatch Create() { return {}; }

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(count);
        count = count < 0 ? 0 : (count > Capacity ? Capacity : count);
        for (int32_t i = 0; i < count; ++i) stream(samples[static_cast<size_t>(i)]);
    }
};

}  // namespace qm
