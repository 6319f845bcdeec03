// Like objects share one draw call; per-instance values keep them apart on screen; anything else
// that differs splits the call. The counts are what the frame reports.

#include "engine/render/RenderFixture.h"

namespace eng::test {
namespace {

using InstancingTest = RenderTest;

TEST_F(InstancingTest, LikeObjectsDrawInOneCallWithTheirOwnColours) {
    Camera& camera = MakeCamera({0.0f, 0.0f, -6.0f});
    // One mesh and one material go to all fifty cubes, since a second of either would split the
    // call.
    auto mesh = Cube(0.5f);
    auto material = Unlit(Color::White());
    constexpr float k_Spacing = 0.6f;  // m
    MaterialPropertyBlock block;
    for (int i = 0; i < 50; ++i) {
        MeshRenderer& r = MakeObject(
            "Cube", mesh, material,
            {(static_cast<float>(i % 10) - 4.5f) * k_Spacing, (static_cast<float>(i / 10) - 2.0f) * k_Spacing, 0.0f});
        // The one block is refilled on each pass, so cube 0 stays red only if its renderer holds
        // its own values after the block turns green.
        block.SetColor("_BaseColor", i == 0 ? Color{1.0f, 0.0f, 0.0f, 1.0f} : Color{0.0f, 1.0f, 0.0f, 1.0f});
        r.SetPropertyBlock(block);
    }
    const Image image = Draw(camera);
    const FrameStats& stats = camera.LastStats();
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.instances, 50);
    // Triangles count once per instance, 12 to a cube, although there is a single call.
    EXPECT_EQ(stats.triangles, 50 * 12);
    // Cube 0 sits lower left; its neighbour to the right is green.
    const float pixelsPerMetre = 16.0f / (6.0f * std::tan(30.0f * k_DegToRad));
    // Takes grid steps from the centre, not metres. Picture rows grow downwards, hence the minus:
    // (-4.5, -2) is 2.7 m left and 1.2 m down, at about 4.6 px a metre, so column 3, row 21.
    const auto pixel = [&](float x, float y) {
        return image.At(static_cast<int>(16.0f + x * k_Spacing * pixelsPerMetre),
                        static_cast<int>(16.0f - y * k_Spacing * pixelsPerMetre));
    };
    EXPECT_EQ(pixel(-4.5f, -2.0f), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(pixel(-3.5f, -2.0f), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(pixel(0.5f, 1.0f), (Color32{0, 255, 0, 255}));
}

TEST_F(InstancingTest, WhatIsNotPerInstanceSplitsTheCall) {
    Camera& camera = MakeCamera({0.0f, 0.0f, -12.0f});
    auto mesh = Cube(0.5f);
    auto lit = Material::Create("Lit");
    for (int i = 0; i < 6; ++i) MakeObject("Cube", mesh, lit, {static_cast<float>(i) - 2.5f, 0.0f, 0.0f});
    Draw(camera);
    // The baseline: six like cubes share a call, so a second call below comes from the one change
    // made.
    ASSERT_EQ(camera.LastStats().drawCalls, 1);

    struct Case {
        const char* name;
        std::function<void(MeshRenderer&)> apply;
        int calls;
    };
    // The new material and mesh match the shared ones in content, so it is being a separate object
    // that splits the call.
    const Case cases[] = {
        {"a block with a shared value",
         [](MeshRenderer& r) {
             MaterialPropertyBlock b;
             b.SetFloat("_Smoothness", 0.9f);
             r.SetPropertyBlock(b);
         },
         2},
        {"another material", [](MeshRenderer& r) { r.SetMaterial(Material::Create("Lit")); }, 2},
        {"another mesh", [](MeshRenderer& r) { r.GetComponent<MeshFilter>()->SetMesh(Cube(0.5f)); }, 2},
        {"no shadows received", [](MeshRenderer& r) { r.SetReceiveShadows(false); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's cubes, which would otherwise add to the counts.
        ResetProcessState();
        RenderSettings::Current().msaaSamples = 1;
        Camera& again = MakeCamera({0.0f, 0.0f, -12.0f});
        auto shared = Material::Create("Lit");
        auto sharedMesh = Cube(0.5f);
        // Overwritten on each pass, so it ends at the sixth cube.
        MeshRenderer* odd = nullptr;
        for (int i = 0; i < 6; ++i)
            odd = &MakeObject("Cube", sharedMesh, shared, {static_cast<float>(i) - 2.5f, 0.0f, 0.0f});
        c.apply(*odd);
        Draw(again);
        // Five like cubes in one call and the odd one in another, with none of the six lost.
        EXPECT_EQ(again.LastStats().drawCalls, c.calls);
        EXPECT_EQ(again.LastStats().instances, 6);
    }
}

}  // namespace
}  // namespace eng::test
