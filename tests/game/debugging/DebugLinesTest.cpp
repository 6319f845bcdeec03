// Debug lines: one mesh of the frame's lines, timed lines that last their span of game time, the
// limits, the shapes' outlines, and calls that do nothing without an instance.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "game/core/Layers.h"
#include "game/debugging/DebugLines.h"

namespace qm {
namespace {

const eng::Color k_Red{1.0f, 0.0f, 0.0f, 1.0f};

class DebugLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Application::StartUp();
    }
    void TearDown() override { eng::ResetProcessState(); }

    static DebugLines& MakeLines(bool withMaterial = true) {
        eng::GameObject& object = eng::GameObject::Create("DebugLines");
        object.GetTransform().SetPosition({5.0f, 1.0f, -2.0f});  // the lines ignore where it stands
        DebugLines& lines = object.AddComponent<DebugLines>();
        if (withMaterial) lines.material = eng::Material::Create("Unlit");
        return lines;
    }
    static int Drawn(const DebugLines& lines) {
        const eng::MeshRenderer* r = lines.DrawRenderer();
        return r && !r->ForceRenderingOff() ? lines.LineMesh().VertexCount() : 0;
    }
};

TEST_F(DebugLinesTest, AFrameOfLinesIsOneMeshDrawnOnTheDebugLayer) {
    DebugLines& lines = MakeLines();
    DebugLines::Line({0, 0, 0}, {1, 0, 0}, k_Red);
    DebugLines::Line({0, 0, 0}, {0, 1, 0}, {0.0f, 0.5f, 1.0f, 0.25f});
    eng::Application::StepFrame(0.02);
    const eng::Mesh& mesh = lines.LineMesh();
    ASSERT_EQ(Drawn(lines), 4);
    EXPECT_EQ(mesh.GetSubMesh(0).topology, eng::MeshTopology::Lines);
    EXPECT_EQ(mesh.Vertices()[1], eng::Vec3(1, 0, 0));
    EXPECT_EQ(mesh.Colors()[0], (eng::Color32{255, 0, 0, 255}));
    EXPECT_EQ(mesh.Colors()[3], (eng::Color32{0, 128, 255, 64}));
    eng::MeshRenderer& renderer = *lines.DrawRenderer();
    EXPECT_EQ(renderer.Object().Layer(), Layers::DebugViz);
    EXPECT_EQ(renderer.CastShadows(), eng::ShadowCasting::Off);
    EXPECT_FALSE(renderer.ReceiveShadows());
    EXPECT_EQ(renderer.DrawMatrix(), eng::Mat4(1.0f));
    EXPECT_EQ(renderer.WorldBounds().extents, eng::Vec3(500.0f));
    // A frame without lines draws nothing.
    eng::Application::StepFrame(0.02);
    EXPECT_EQ(Drawn(lines), 0);
}

TEST_F(DebugLinesTest, ATimedLineLastsItsSpanOfGameTime) {
    DebugLines& lines = MakeLines();
    DebugLines::Line({0, 0, 0}, {1, 1, 1}, k_Red, 0.25f);
    EXPECT_EQ(lines.FrameVertexCount(), 0);
    // Steps of 1/16 s add up exactly: frames at 1/16 .. 4/16 s draw it, the fifth does not.
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        eng::Application::StepFrame(0.0625);
        EXPECT_EQ(Drawn(lines), frame <= 4 ? 2 : 0);
    }
    EXPECT_EQ(lines.TimedCount(), 0);

    // A duration that is no number draws in the current frame only and leaves nothing pending.
    DebugLines::Line({0, 0, 0}, {1, 1, 1}, k_Red, std::nanf(""));
    EXPECT_EQ(lines.TimedCount(), 0);
    eng::Application::StepFrame(0.0625);
    EXPECT_EQ(Drawn(lines), 2);
    eng::Application::StepFrame(0.0625);
    EXPECT_EQ(Drawn(lines), 0);
}

TEST_F(DebugLinesTest, LinesBeyondTheLimitsAreDropped) {
    DebugLines& lines = MakeLines();
    for (int i = 0; i < 70000; ++i) DebugLines::Line({0, 0, 0}, {1, 0, 0}, k_Red);
    EXPECT_EQ(lines.FrameVertexCount(), 60002);
    eng::Application::StepFrame(0.02);
    EXPECT_EQ(Drawn(lines), 60002);

    for (int i = 0; i < 20005; ++i) DebugLines::Line({0, 0, 0}, {1, 0, 0}, k_Red, 5.0f);
    EXPECT_EQ(lines.TimedCount(), 20000);
    // Timed lines fill the frame newest first, within the frame's limit.
    for (int i = 0; i < 25000; ++i) DebugLines::Line({0, 0, 0}, {0, 1, 0}, k_Red);
    eng::Application::StepFrame(0.02);
    EXPECT_EQ(Drawn(lines), 60002);
}

TEST_F(DebugLinesTest, ACircleOfThreeSegmentsIsATriangleFromAxisA) {
    DebugLines& lines = MakeLines();
    const eng::Vec3 center{1.0f, 2.0f, 3.0f};
    DebugLines::Circle(center, eng::k_Up, eng::k_Forward, 2.0f, k_Red, 3);
    eng::Application::StepFrame(0.02);
    const std::vector<eng::Vec3>& v = lines.LineMesh().Vertices();
    ASSERT_EQ(v.size(), 6u);
    const eng::Vec3 first = center + eng::k_Up * 2.0f;
    EXPECT_EQ(v[0], first);
    EXPECT_LT(eng::Length(v[5] - first), 1e-5f);  // closed
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        EXPECT_NEAR(eng::Length(v[i] - center), 2.0f, 1e-5f);
        EXPECT_NEAR(eng::Length(v[i + 1] - v[i]), 2.0f * std::sqrt(3.0f), 1e-4f);  // equal sides
        EXPECT_NEAR(v[i].x, center.x, 1e-6f);                                      // in the plane of the two axes
    }
}

TEST_F(DebugLinesTest, ShapeOutlinesFollowTheShape) {
    DebugLines& lines = MakeLines();
    const eng::Quat turn = eng::Euler(20.0f, 35.0f, -10.0f);
    WorldShape box;
    box.kind = ShapeKind::Box;
    box.center = {0.5f, 1.0f, 0.0f};
    box.rotation = turn;
    box.halfExtents = {0.1f, 0.2f, 0.3f};
    DebugLines::Shape(box, k_Red);
    eng::Application::StepFrame(0.02);
    const std::vector<eng::Vec3>& v = lines.LineMesh().Vertices();
    ASSERT_EQ(v.size(), 24u);
    for (const eng::Vec3& p : v) {
        // Every end of every edge is a corner of the turned box.
        const eng::Vec3 local = eng::Inverse(turn) * (p - box.center);
        EXPECT_NEAR(std::fabs(local.x), 0.1f, 1e-5f);
        EXPECT_NEAR(std::fabs(local.y), 0.2f, 1e-5f);
        EXPECT_NEAR(std::fabs(local.z), 0.3f, 1e-5f);
    }

    WorldShape sphere;
    sphere.kind = ShapeKind::Sphere;
    sphere.center = {0, 1, 0};
    sphere.rotation = turn;
    sphere.radius = 0.4f;
    DebugLines::Shape(sphere, k_Red);
    eng::Application::StepFrame(0.02);
    ASSERT_EQ(lines.LineMesh().VertexCount(), 3 * 16 * 2);
    for (const eng::Vec3& p : lines.LineMesh().Vertices()) EXPECT_NEAR(eng::Length(p - sphere.center), 0.4f, 1e-5f);

    WorldShape capsule;
    capsule.kind = ShapeKind::Capsule;
    capsule.rotation = eng::Quat::Identity();
    capsule.radius = 0.1f;
    capsule.a = {0, 0, 0};
    capsule.b = {0, 1, 0};
    DebugLines::Shape(capsule, k_Red);
    eng::Application::StepFrame(0.02);
    const std::vector<eng::Vec3>& c = lines.LineMesh().Vertices();
    ASSERT_EQ(c.size(), static_cast<size_t>((4 * 12 + 4) * 2));
    for (const eng::Vec3& p : c) {
        // Every ring point and every end of a side line lies a radius from one end of the axis.
        const float fromEnd = std::min(eng::Length(p - capsule.a), eng::Length(p - capsule.b));
        EXPECT_NEAR(fromEnd, 0.1f, 1e-5f);
    }
}

TEST_F(DebugLinesTest, WithoutAnInstanceOrAMaterialNothingIsDrawn) {
    // Before any instance: no effect and no failure.
    DebugLines::Line({0, 0, 0}, {1, 0, 0}, k_Red, 1.0f);
    DebugLines::Cross({0, 0, 0}, 1.0f, k_Red);
    DebugLines::Circle({0, 0, 0}, eng::k_Right, eng::k_Up, 1.0f, k_Red);
    EXPECT_EQ(DebugLines::Instance(), nullptr);

    DebugLines& bare = MakeLines(false);
    EXPECT_EQ(bare.TimedCount(), 0);  // nothing was kept from before it existed
    DebugLines::Cross({0, 0, 0}, 1.0f, k_Red);
    EXPECT_EQ(bare.FrameVertexCount(), 6);
    eng::Application::StepFrame(0.02);
    EXPECT_EQ(Drawn(bare), 0);
    EXPECT_EQ(bare.FrameVertexCount(), 0);  // collected and discarded

    eng::Scene::Destroy(bare.Object());
    eng::Application::StepFrame(0.02);
    EXPECT_EQ(DebugLines::Instance(), nullptr);
    DebugLines::Line({0, 0, 0}, {1, 0, 0}, k_Red);
    DebugLines::Shape(WorldShape{}, k_Red);
}

}  // namespace
}  // namespace qm
