#pragma once
// The sums that place a sound: how loud it is at a distance, how wide it spreads, and what gain at
// 5 kHz stands for a low-pass cut-off. Kept apart from the device so that they can be checked alone.

#include <cstdint>

namespace eng {

enum class RollOff : uint8_t {
    Logarithmic,  // full volume within the minimum distance, then min/d, no quieter past the maximum
    Linear,       // full volume within the minimum distance, falling in a straight line to 0 at the maximum
};

// The share of a source's volume left at `distance` metres. A non-finite distance is silent.
float RollOffGain(RollOff rollOff, float distance, float minDistance, float maxDistance);

// The angle (radians, 0 to 2 pi) over which a sound is spread: a 2D sound (blend 0) surrounds the
// listener, a fully 3D one (blend 1) comes from its point, widened to at least `spreadDegrees`.
float SpreadAngle(float spatialBlend, float spreadDegrees);

// The mixer widens a source by a radius around it: the radius, for a source one metre away, that
// spreads it over `spread` radians. Infinite for a sound all around.
float RadiusForSpread(float spread);

// The EFX low-pass is a shelf that takes a gain at 5 kHz rather than a cut-off: the gain a
// second-order low-pass at `cutoffHz` has there, 0 to 1.
float LowPassGainAt5k(float cutoffHz);

}  // namespace eng
