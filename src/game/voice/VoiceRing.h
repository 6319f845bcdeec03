#pragma once
// One second of a remote speaker's decoded voice between two threads: the main thread appends
// what it decodes and reads how much is waiting, the audio thread takes samples as the mix needs
// them. Every touch of the samples and indices is under this ring's own lock, held only for the
// copy; no other lock is ever taken while it is held.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace qm {

class VoiceRing {
public:
    static constexpr int k_Capacity = 48000;  // samples: one second at the playback rate

    VoiceRing();

    // Appends each sample times `gain`; when the ring is full the oldest sample goes first.
    void Append(std::span<const int16_t> samples, float gain);
    // Fills `out` in order from the ring; once it runs empty the rest is silence. Audio thread.
    void Read(std::span<float> out);
    // Samples waiting to be read.
    int Count() const;

private:
    mutable std::mutex m_Lock;
    std::vector<float> m_Ring;
    int m_Read = 0;
    int m_Write = 0;
    int m_Count = 0;
};

}  // namespace qm
