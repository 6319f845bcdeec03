/*
 * Once a frame this takes the eye views the renderer last drew, casts the four corner rays of each
 * onto the plane of each quad, and scales the quad until the farthest hit lies on it. The quads'
 * positions are read as local ones, so the eye poses must be in the frame of their parent.
 */
#include "game/player/EyeCover.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/RenderSystem.h"

namespace qm {
namespace {

// How far from the quad's centre, across and up, an eye's edge rays meet the quad's plane.
eng::Vec2 Reach(const eng::EyeView& eye, eng::Vec3 centre) {
    eng::Vec2 reach{0.0f};
    const float across[] = {std::tan(eye.fov.left * eng::k_DegToRad), std::tan(eye.fov.right * eng::k_DegToRad)};
    const float upward[] = {std::tan(eye.fov.down * eng::k_DegToRad), std::tan(eye.fov.up * eng::k_DegToRad)};
    for (float x : across) {
        for (float y : upward) {
            // The ray is one unit deep before the eye's own rotation, so a canted eye changes z
            // and with it the distance to the plane.
            const eng::Vec3 ray = eye.rotation * eng::Vec3(x, y, 1.0f);
            // A ray that never reaches the plane ahead cannot be covered by growing the quad.
            if (!(ray.z > 1e-4f)) continue;
            const float t = (centre.z - eye.position.z) / ray.z;
            // An eye level with the plane or beyond it adds nothing to the reach.
            if (!(t > 0.0f)) continue;
            const eng::Vec3 hit = eye.position + ray * t;
            reach.x = std::max(reach.x, std::abs(hit.x - centre.x));
            reach.y = std::max(reach.y, std::abs(hit.y - centre.y));
        }
    }
    return reach;
}

}  // namespace

void EyeCover::Fit(std::span<const eng::EyeView> eyes) {
    for (const Quad& quad : quads) {
        eng::GameObject* object = quad.object.Get();
        // Written as a negation so that a NaN size is skipped along with zero, which would divide
        // by nothing below.
        if (!object || !(quad.size > 0.0f)) continue;
        const eng::Vec3 centre = object->GetTransform().LocalPosition();
        float half = 0.0f;
        for (const eng::EyeView& eye : eyes) {
            const eng::Vec2 reach = Reach(eye, centre);
            half = std::max({half, reach.x, reach.y});
        }
        // With a 1 m quad 0.5 m ahead, an eye 0.03 m to the right and a 45 degree right edge reach
        // 0.53 m, so the scale is 1.05 * 2 * 0.53 = 1.113. With no eyes, half stays 0 and the
        // scale is 1.
        const float scale = std::max(1.0f, k_Margin * 2.0f * half / quad.size);
        if (eng::IsFinite(scale)) object->GetTransform().SetLocalScale(eng::Vec3(scale, scale, 1.0f));
    }
}

void EyeCover::OnLateFrame() {
    const eng::RenderSystem* render = eng::RenderSystem::Instance();
    if (!render || !render->LastEyes()) return;
    Fit(*render->LastEyes());
}

}  // namespace qm
