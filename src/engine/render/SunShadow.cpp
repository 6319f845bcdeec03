#include "engine/render/SunShadow.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

namespace eng::detail {

namespace {
// m: casters this far toward the sun beyond the lit box still throw their shadow into it.
constexpr float k_CasterReach = 40.0f;
}  // namespace

SunShadow FitSunShadow(const Camera& camera, Vec3 sunDirection, const RenderSettings& settings, int resolution) {
    return FitSunShadow(camera.ProjectionMatrix(), camera.ViewMatrix(), camera.NearClip(), camera.FarClip(),
                        sunDirection, settings, resolution);
}

SunShadow FitSunShadow(const Mat4& cameraProjection, const Mat4& cameraView, float nearClip, float farClip,
                       Vec3 sunDirection, const RenderSettings& settings, int resolution) {
    // A sphere around the near part of the view, so the box does not change size as the camera turns.
    const float reach = std::clamp(settings.shadowDistance, nearClip + 0.01f, farClip);
    const Mat4 inverse = glm::inverse(cameraProjection * cameraView);
    const float depthFar = [&] {
        const Vec4 clip = cameraProjection * Vec4(0.0f, 0.0f, reach, 1.0f);
        return clip.z / clip.w;
    }();
    Vec3 corners[8];
    Vec3 center{0.0f};
    int n = 0;
    for (float z : {-1.0f, depthFar}) {
        for (float y : {-1.0f, 1.0f}) {
            for (float x : {-1.0f, 1.0f}) {
                const Vec4 world = inverse * Vec4(x, y, z, 1.0f);
                corners[n] = Vec3(world) / world.w;
                center += corners[n];
                ++n;
            }
        }
    }
    center /= 8.0f;
    float radius = 0.0f;
    for (const Vec3& corner : corners) radius = std::max(radius, Distance(corner, center));
    radius = std::max(radius, 0.01f);

    const Quat rotation = LookRotation(Normalized(sunDirection), std::abs(sunDirection.y) > 0.99f ? k_Forward : k_Up);
    Mat4 view = glm::inverse(glm::mat4_cast(static_cast<const glm::quat&>(rotation)));
    // Move the box in whole texels so that shadow edges hold still while the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(std::max(resolution, 1));
    Vec3 lightCenter = Vec3(view * Vec4(center, 1.0f));
    lightCenter.x = std::floor(lightCenter.x / texel) * texel;
    lightCenter.y = std::floor(lightCenter.y / texel) * texel;
    view = glm::translate(Mat4(1.0f), -lightCenter) * view;
    const Mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, -radius - k_CasterReach, radius);

    SunShadow shadow;
    shadow.viewProjection = projection * view;
    const Mat4 toTexture = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    shadow.textureMatrix = toTexture * shadow.viewProjection;
    shadow.texel = texel;
    return shadow;
}

}  // namespace eng::detail
