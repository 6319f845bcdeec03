#pragma once
// Where the sun's shadow map lies: an orthographic box along the sun around the part of the
// camera's view within the shadow distance. Engine internal.

#include "engine/math/Vector.h"

namespace eng {
class Camera;
struct RenderSettings;
}  // namespace eng

namespace eng::detail {

struct SunShadow {
    Mat4 viewProjection{1.0f};  // world to the shadow map's clip space
    Mat4 textureMatrix{1.0f};   // world to shadow map texture coordinates and depth, 0..1
    float texel = 0.0f;         // m, the side of one texel of the map
};

SunShadow FitSunShadow(const Camera& camera, Vec3 sunDirection, const RenderSettings& settings, int resolution);
// The same for a view given by its matrices: both eyes of a headset share one shadow map fitted to
// the view that holds them both.
SunShadow FitSunShadow(const Mat4& projection, const Mat4& view, float nearClip, float farClip, Vec3 sunDirection,
                       const RenderSettings& settings, int resolution);

}  // namespace eng::detail
