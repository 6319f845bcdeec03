#pragma once
// What the gore sources share among themselves: the one random sequence of every blood effect, the
// direction rules of the emitters, colour conversion and the shader property ids of the decals.
// Not for use outside the gore folder.

#include <cstdint>

#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/render/Color.h"

namespace qm::gore {

eng::Random& Rng();

// Uniform in [a, b].
float Range(float a, float b);
// A point uniform inside the unit ball.
eng::Vec3 InBall();
// A direction normalised, or world up when it is (nearly) zero.
eng::Vec3 DirOrUp(eng::Vec3 dir);
// A normalised random direction, zero when it has no length to speak of.
eng::Vec3 NormOrZero(eng::Vec3 v);
// A rotation uniform over all rotations.
eng::Quat AnyRotation();
// Counts are rounded half to even.
int RoundCount(double v);
// One colour channel in 8 bits, clamped to 0..1 and rounded half to even, as particle and film
// vertices keep it.
uint8_t ColorByte(float v);

// The gore settings give colours in linear light; the engine's colours are sRGB-encoded.
inline eng::Color ToColor(eng::Vec4 v) {
    return {eng::LinearToSrgb(v.x), eng::LinearToSrgb(v.y), eng::LinearToSrgb(v.z), v.w};
}

// Shader values the gore materials read.
int BaseColorId();
int CellId();
int LifeId();
int PrintId();

}  // namespace qm::gore
