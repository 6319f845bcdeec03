/*
 * Keeps decoded samples in a circle between Append and Read. m_Read is the oldest sample and
 * m_Write the next slot to fill. The two are equal both when the ring is empty and when it is
 * full, so m_Count tells these apart.
 */
#include "game/voice/VoiceRing.h"

#include <algorithm>
#include <cstdint>

namespace qm {
namespace {

constexpr float k_FullScale = 32768.0f;  // a 16-bit sample of this size is 1

}  // namespace

VoiceRing::VoiceRing() : m_Ring(size_t(k_Capacity), 0.0f) {}

void VoiceRing::Append(std::span<const int16_t> samples, float gain) {
    const float scale = gain / k_FullScale;
    std::lock_guard lock(m_Lock);
    for (const int16_t sample : samples) {
        // Giving up the oldest sample keeps the delay to at most one second when the reader falls
        // behind.
        if (m_Count == k_Capacity) {
            m_Read = (m_Read + 1) % k_Capacity;
            --m_Count;
        }
        m_Ring[size_t(m_Write)] = float(sample) * scale;
        m_Write = (m_Write + 1) % k_Capacity;
        ++m_Count;
    }
}

void VoiceRing::Read(std::span<float> out) {
    std::lock_guard lock(m_Lock);
    size_t i = 0;
    for (; i < out.size() && m_Count > 0; ++i) {
        out[i] = m_Ring[size_t(m_Read)];
        m_Read = (m_Read + 1) % k_Capacity;
        --m_Count;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.end(), 0.0f);
}

int VoiceRing::Count() const {
    std::lock_guard lock(m_Lock);
    return m_Count;
}

}  // namespace qm
