// The quads before the eyes cover a headset's two eyes: every ray at the edge of either eye's field,
// from where that eye sits, meets its quad; a view they already cover leaves them as authored.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HeadFixture.h"
#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/render/Renderer.h"
#include "engine/render/StereoFrame.h"
#include "game/player/EyeCover.h"
#include "game/player/VitalsFx.h"

namespace qm::test {
namespace {

using eng::EyeView;
using eng::FovAngles;
using eng::Vec3;

// Checks by geometry that the flat squares ahead of the head are scaled far enough for both eyes
// of a headset. One helper builds a mirrored pair of eyes, the other sends rays along the borders
// of their fields and finds where they cross a square's plane. The first test hands the eyes
// straight to Fit, the second lets them arrive through a drawn stereo frame. Both then judge the
// local scale left on the quads.
constexpr float k_Ipd = 0.064f;  // m

std::array<EyeView, 2> Eyes(FovAngles leftEye, float cantDegrees = 0.0f) {
    std::array<EyeView, 2> eyes;
    eyes[0].position = {-0.5f * k_Ipd, 0.0f, 0.0f};
    eyes[0].fov = leftEye;
    eyes[0].rotation = eng::Euler(0.0f, -cantDegrees, 0.0f);
    eyes[1].position = {0.5f * k_Ipd, 0.0f, 0.0f};
    // The right eye mirrors the left, so the sides swap and change sign: -52 and 44 degrees become
    // -44 and 52. Up and down stay as they are.
    eyes[1].fov = {-leftEye.right, -leftEye.left, leftEye.up, leftEye.down};
    eyes[1].rotation = eng::Euler(0.0f, cantDegrees, 0.0f);
    return eyes;
}

// Every ray along the edge of each eye's field meets the quad (a square `size` m on a side times
// its scale, `distance` m ahead of the head).
bool Covered(const std::array<EyeView, 2>& eyes, float distance, float size, float scale) {
    const float half = 0.5f * size * scale;
    for (const EyeView& eye : eyes) {
        const float l = std::tan(eye.fov.left * eng::k_DegToRad), r = std::tan(eye.fov.right * eng::k_DegToRad);
        const float d = std::tan(eye.fov.down * eng::k_DegToRad), u = std::tan(eye.fov.up * eng::k_DegToRad);
        // Seventeen points along each edge, both corners included. A straight edge of the field
        // stays straight on the plane, so the corners are the farthest points.
        for (int i = 0; i <= 16; ++i) {
            const float s = static_cast<float>(i) / 16.0f;
            for (const eng::Vec2& edge : {eng::Vec2(l, d + (u - d) * s), eng::Vec2(r, d + (u - d) * s),
                                          eng::Vec2(l + (r - l) * s, d), eng::Vec2(l + (r - l) * s, u)}) {
                const Vec3 ray = eye.rotation * Vec3(edge.x, edge.y, 1.0f);
                // Stretches the ray until it reaches the quad's plane. A turned eye's ray no
                // longer has a z of 1, hence the division, and it must point ahead: a z of zero or
                // less has no crossing in front.
                const Vec3 hit = eye.position + ray * ((distance - eye.position.z) / ray.z);
                // The quad is fitted closely, so the small slack keeps rounding at a corner from
                // counting as uncovered.
                if (std::abs(hit.x) > half + 1e-5f || std::abs(hit.y) > half + 1e-5f) return false;
            }
        }
    }
    return true;
}

class EyeCoverTest : public HeadTest {};

TEST_F(EyeCoverTest, EachQuadGrowsJustEnoughForBothEyesAndNeverShrinks) {
    StartHead(false);
    struct Case {
        const char* name;
        FovAngles leftEye;
        float cant;  // degrees each eye turns outward
        bool grows;
    };
    const Case cases[] = {
        {"a narrow pair the quads already cover", {-30.0f, 25.0f, 28.0f, -30.0f}, 0.0f, false},
        {"a common headset, wider to each side", {-52.0f, 44.0f, 47.0f, -50.0f}, 0.0f, true},
        {"a wide headset with outward-turned screens", {-60.0f, 45.0f, 55.0f, -58.0f}, 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::GameObject& head = m_Camera->Object();
        EyeCover* cover = head.GetComponent<EyeCover>();
        ASSERT_NE(cover, nullptr) << "the head's quads come with their cover";
        ASSERT_EQ(cover->quads.size(), 2u);
        const std::array<EyeView, 2> eyes = Eyes(c.leftEye, c.cant);
        // The cases share one head and scales stay on its quads, so each case starts again from 1.
        // Otherwise a size left by an earlier case could hide a fit that is too small.
        for (const EyeCover::Quad& quad : cover->quads) quad.object.Get()->GetTransform().SetLocalScale(Vec3(1.0f));
        cover->Fit(eyes);
        for (const EyeCover::Quad& quad : cover->quads) {
            const eng::Transform& t = quad.object.Get()->GetTransform();
            const float scale = t.LocalScale().x;
            // The squares grow in width and height, not along the view.
            EXPECT_EQ(t.LocalScale().z, 1.0f);
            EXPECT_TRUE(Covered(eyes, t.LocalPosition().z, quad.size, scale)) << quad.object.Get()->Name();
            // Even in a case that grows, one quad may be large enough at scale 1, and then a tenth
            // less could still cover.
            if (c.grows && scale > 1.0f) {
                // Not much beyond the fit: a tenth smaller would leave an edge uncovered.
                EXPECT_FALSE(Covered(eyes, t.LocalPosition().z, quad.size, scale * 0.9f)) << quad.object.Get()->Name();
            }
            if (!c.grows) {
                EXPECT_EQ(scale, 1.0f) << quad.object.Get()->Name();
            }
        }
    }
}

TEST_F(EyeCoverTest, TheEyesLastDrawnSetTheVitalsOverlaysSize) {
    StartHead(true);
    eng::GameObject& overlay = m_Vitals->overlay.Get()->Object();
    Step(2);
    EXPECT_EQ(overlay.GetTransform().LocalScale(), Vec3(1.0f)) << "a desktop view changes nothing";

    eng::StereoFrame frame;
    frame.camera = m_Camera;
    frame.eyes = Eyes({-52.0f, 44.0f, 47.0f, -50.0f});
    for (EyeView& eye : frame.eyes) eye.target = eng::RenderTarget::Create(k_HeadPixels, k_HeadPixels);
    // The fixture switches the camera off, so it is enabled here for the render system's own
    // frame.
    m_Camera->SetEnabled(true);
    eng::RenderSystem::Instance()->SetStereoFrame(frame);
    eng::RenderSystem::Instance()->DrawFrame();
    // The overlay is resized in a step after the drawing, from the eyes that frame used.
    Step();
    EXPECT_GT(overlay.GetTransform().LocalScale().x, 1.0f);
    // 0.25 is the side of the overlay's square in metres at scale 1.
    EXPECT_TRUE(
        Covered(frame.eyes, overlay.GetTransform().LocalPosition().z, 0.25f, overlay.GetTransform().LocalScale().x));
}

}  // namespace
}  // namespace qm::test
