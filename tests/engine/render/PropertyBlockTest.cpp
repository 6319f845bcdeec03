// Property blocks: per renderer and per material slot, copied when set, over a shared material.

#include "engine/render/RenderFixture.h"

#include <array>

namespace eng::test {
namespace {

using PropertyBlockTest = RenderTest;

// Draws quads in pure red, green or blue and reads single pixels to find which source of
// _BaseColor won. Together the tests fix the order: a slot's block beats the renderer's block, a
// block beats the material, and the material beats a global value. Unlit materials without tone
// mapping return the colours exactly, so pixels are compared for equality.
constexpr Color k_Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color k_Green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color k_Blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color32 k_Red32{255, 0, 0, 255};
constexpr Color32 k_Green32{0, 255, 0, 255};
constexpr Color32 k_Blue32{0, 0, 255, 255};

TEST_F(PropertyBlockTest, ABlockTintsOneRendererAndIsCopiedWhenSet) {
    Camera& camera = MakeCamera();
    auto shared = Unlit(k_Red);
    MeshRenderer& left = MakeObject("Left", Quad(1.0f), shared, {-1.0f, 0.0f, 0.0f});
    MakeObject("Right", Quad(1.0f), shared, {1.0f, 0.0f, 0.0f});

    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", k_Green);
    left.SetPropertyBlock(block);
    block.SetColor("_BaseColor", k_Blue);  // after setting: the renderer keeps its copy
    Image image = Draw(camera);
    // The quads' centres lie 1 m from the middle, about 5.5 px, so 6 px to either side falls well
    // inside each.
    EXPECT_EQ(image.At(16 - 6, 16), k_Green32);
    EXPECT_EQ(image.At(16 + 6, 16), k_Red32);
    // The override must not write through to the material, which the right quad also uses.
    EXPECT_EQ(shared->GetColor("_BaseColor"), k_Red);

    MaterialPropertyBlock read;
    left.GetPropertyBlock(read);
    EXPECT_EQ(read.GetColor("_BaseColor"), k_Green);

    left.SetPropertyBlock(MaterialPropertyBlock{});  // an empty block removes the override
    image = Draw(camera);
    EXPECT_EQ(image.At(16 - 6, 16), k_Red32);
}

TEST_F(PropertyBlockTest, ASlotBlockOverridesTheRendererBlockForItsSlotOnly) {
    Camera& camera = MakeCamera();
    // Two submeshes: the left half and the right half of a square.
    auto mesh = Mesh::Create("Halves");
    const std::array<Vec3, 6> positions = {Vec3(-1, -1, 0), Vec3(-1, 1, 0), Vec3(0, 1, 0),
                                           Vec3(0, -1, 0),  Vec3(1, 1, 0),  Vec3(1, -1, 0)};
    mesh->SetVertices(positions);
    const std::array<uint32_t, 6> left = {0, 1, 2, 0, 2, 3};
    const std::array<uint32_t, 6> right = {3, 2, 4, 3, 4, 5};
    mesh->SetTriangles(left, 0);
    mesh->SetTriangles(right, 1);
    mesh->RecalculateBounds();
    MeshRenderer& renderer = MakeObject("Halves", mesh, Unlit(k_Red));
    // MakeObject gives a single material, while the two submeshes need a slot each. Both are red,
    // so any green or blue comes from a block.
    renderer.SetMaterials({Unlit(k_Red), Unlit(k_Red)});

    MaterialPropertyBlock whole;
    whole.SetColor("_BaseColor", k_Green);
    renderer.SetPropertyBlock(whole);
    MaterialPropertyBlock slot;
    slot.SetColor("_BaseColor", k_Blue);
    // The second argument is the material slot, here the right half. Slot 0 has no block of its
    // own and falls back to the renderer's green.
    renderer.SetPropertyBlock(slot, 1);
    slot.Clear();  // the renderer kept a copy

    const Image image = Draw(camera);
    EXPECT_EQ(image.At(16 - 3, 16), k_Green32);
    EXPECT_EQ(image.At(16 + 3, 16), k_Blue32);
}

TEST_F(PropertyBlockTest, GlobalValuesYieldToMaterialValues) {
    Camera& camera = MakeCamera();
    auto plain = Material::Create("Unlit");
    plain->SetColor("_BaseColor", k_Red);
    // This material never sets _BaseColor, so the global blue can reach it, while the red set on
    // the other one hides the global.
    auto untinted = Material::Create("Unlit");
    MakeObject("Set", Quad(1.0f), plain, {-1.0f, 0.0f, 0.0f});
    MakeObject("Unset", Quad(1.0f), untinted, {1.0f, 0.0f, 0.0f});
    Shader::SetGlobalColor("_BaseColor", k_Blue);
    const Image image = Draw(camera);
    EXPECT_EQ(image.At(16 - 6, 16), k_Red32);
    EXPECT_EQ(image.At(16 + 6, 16), k_Blue32);
}

}  // namespace
}  // namespace eng::test
