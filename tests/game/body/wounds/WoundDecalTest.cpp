// A wound decal opens after its delay along the curve of its kind, then rests with its final look,
// and its patch mesh goes with its object.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/core/Layers.h"

namespace qm {
namespace {

// Runs wound decals on the real engine loop in fixed steps of 10 ms and reads their look back from
// the renderer's property block. The fixture starts the application and makes a parent object; a
// test creates a decal on it, steps time and looks at `_Open`. Waiting is measured from a start
// time taken before the decal is made, with a tiny slack so that rounding does not add a frame.
constexpr double k_Frame = 1.0 / 100.0;  // s

class WoundDecalTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Application::StartUp();
        eng::Application::StepFrame(k_Frame);
        m_Parent = &eng::GameObject::Create("Forearm");
        // Set before a decal is made, because the decal's object is expected to take its parent's
        // layer.
        m_Parent->SetLayer(Layers::RemoteBody);
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }
    static float Open(const WoundDecal& decal) {
        eng::MaterialPropertyBlock block;
        decal.Renderer()->GetPropertyBlock(block);
        return block.GetFloat("_Open");
    }
    // Steps until `seconds` after the decal was made.
    static void RunTo(double start, double seconds) {
        while (eng::Time::Now() < start + seconds - 1e-6) eng::Application::StepFrame(k_Frame);
    }
    eng::GameObject* m_Parent = nullptr;
};

TEST_F(WoundDecalTest, KindsOpenAlongTheirCurves) {
    // A gash and a bruise follow 1 - (1 - t)^3, so 0.5 gives 1 - 0.125 = 0.875. A soak follows the
    // square root, so 0.25 gives 0.5. The streak and the bandage are linear. Times outside 0 to 1
    // are held at the ends.
    const struct {
        float kind, t, expected;
    } cases[] = {
        {WoundKind::Gash, 0.5f, 0.875f}, {WoundKind::Bruise, 0.2f, 0.488f}, {WoundKind::Soak, 0.25f, 0.5f},
        {WoundKind::Streak, 0.3f, 0.3f}, {WoundKind::Bandage, 0.7f, 0.7f},  {WoundKind::Gash, 1.6f, 1.0f},
        {WoundKind::Soak, -1.0f, 0.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(WoundDecal::Curve(c.kind, c.t), c.expected, 1e-5f) << c.kind << " " << c.t;
}

TEST_F(WoundDecalTest, AGashWaitsForItsDelayThenOpensFastAndSettles) {
    const double start = eng::Time::Now();
    // The last three numbers are the opening time, the delay and the target: it starts at 0.5 s,
    // takes 0.2 s and ends at 0.8.
    WoundDecal& decal = WoundDecal::Create(m_Parent->GetTransform(), eng::Mesh::Create("WoundPatch"), nullptr,
                                           WoundKind::Gash, {0.3f, 0.1f, 0.2f, 0.5f}, 0.2f, 0.5f, 0.8f);
    EXPECT_EQ(decal.Object().Name(), "Wound");
    EXPECT_EQ(decal.Object().Layer(), Layers::RemoteBody);
    EXPECT_EQ(decal.Renderer()->CastShadows(), eng::ShadowCasting::Off);
    EXPECT_FALSE(decal.Renderer()->ReceiveShadows());
    EXPECT_EQ(Open(decal), 0.0f);
    eng::MaterialPropertyBlock block;
    decal.Renderer()->GetPropertyBlock(block);
    EXPECT_EQ(block.GetVector("_Gash"), eng::Vec4(0.3f, 0.1f, 0.2f, 0.5f));
    EXPECT_EQ(block.GetFloat("_Wet"), 1.0f);
    EXPECT_GE(block.GetFloat("_Seed"), 0.0f);
    EXPECT_LT(block.GetFloat("_Seed"), 100.0f);

    RunTo(start, 0.49);
    EXPECT_EQ(Open(decal), 0.0f);
    RunTo(start, 0.55);
    // At 0.55 s a quarter of the time has passed, so the curve gives 1 - 0.75^3 = 0.578, and times
    // 0.8 that is about 0.46.
    const float early = Open(decal);  // a quarter of the way in time
    RunTo(start, 0.65);
    const float late = Open(decal);
    EXPECT_GT(early, 0.8f * 0.5f);  // more than half open after a quarter of the time
    EXPECT_GT(late, early);
    RunTo(start, 0.75);
    EXPECT_NEAR(Open(decal), 0.8f, 1e-5f);  // its target
    // The component switches itself off once the target is reached.
    EXPECT_FALSE(decal.Enabled());
}

TEST_F(WoundDecalTest, ANoughtOpeningTimeOpensWithinAFrameAndMarksSortByKind) {
    WoundDecal& decal = WoundDecal::Create(m_Parent->GetTransform(), eng::Mesh::Create("WoundPatch"), nullptr,
                                           WoundKind::Soak, eng::Vec4(0.0f), 0.0f);
    // An opening time of nought is raised to 0.01 s, which is one frame here.
    EXPECT_FLOAT_EQ(decal.OpenTime(), 0.01f);
    EXPECT_EQ(decal.Object().Name(), "BloodSoak");
    EXPECT_EQ(decal.Renderer()->SortingOrder(), -1);
    eng::Application::StepFrame(k_Frame);
    eng::Application::StepFrame(k_Frame);
    EXPECT_FLOAT_EQ(Open(decal), 1.0f);

    // A soak sorts below the other marks and a bandage above them. Kind 3 has no name of its own
    // and falls back to "Wound" at order 0.
    const struct {
        float kind;
        const char* name;
        int order;
    } kinds[] = {{WoundKind::Bandage, "Bandage", 1},
                 {WoundKind::Streak, "BloodStreak", 0},
                 {WoundKind::Bruise, "Bruise", 0},
                 {3.0f, "Wound", 0}};
    for (const auto& k : kinds) {
        WoundDecal& d = WoundDecal::Create(m_Parent->GetTransform(), eng::Mesh::Create("P"), nullptr, k.kind,
                                           eng::Vec4(0.0f), 1.0f);
        EXPECT_EQ(d.Object().Name(), k.name);
        EXPECT_EQ(d.Renderer()->SortingOrder(), k.order);
    }
}

TEST_F(WoundDecalTest, DestroyingTheDecalsObjectLetsItsPatchGo) {
    auto mesh = eng::Mesh::Create("WoundPatch");
    // A weak pointer, so watching the mesh does not keep it alive. The strong one is moved into
    // the decal below for the same reason.
    const std::weak_ptr<eng::Mesh> watch = mesh;
    WoundDecal& decal =
        WoundDecal::Create(m_Parent->GetTransform(), std::move(mesh), nullptr, WoundKind::Gash, eng::Vec4(0.0f), 0.2f);
    EXPECT_FALSE(watch.expired());
    eng::Scene::Destroy(decal.Object());
    // The destruction is carried out by the time this frame has run, so the mesh is checked after
    // it.
    eng::Application::StepFrame(k_Frame);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace qm
