#pragma once
// Scalar helpers shared by every layer.

#include <cstdint>

namespace eng {

inline constexpr float k_Pi = 3.14159265358979323846f;
inline constexpr float k_DegToRad = 0.017453292f;
inline constexpr float k_RadToDeg = 57.29578f;

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxStep);
// Smallest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float fromDeg, float toDeg);
float LerpAngle(float aDeg, float bDeg, float t);
// Hermite ease between 0 and 1.
float SmoothStep01(float t);
// Exponential approach: the share of the gap closed in dt by a rate of `rate` per second.
float ExpBlend(float rate, float dt);

// Rounding to the nearest integer with halves to the even neighbour. A NaN gives 0; values beyond
// the target range saturate.
int64_t RoundHalfEven(double v);
int32_t RoundHalfEvenToInt(double v);

bool IsFinite(float v);
bool IsFinite(double v);

}  // namespace eng
