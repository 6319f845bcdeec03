// Neighbouring submeshes of one renderer that share a material and their slot values are drawn by
// one call over their joined index ranges; an empty submesh costs no call. Every square must still
// show, in its own slot's colour.

#include <functional>
#include <vector>

#include "engine/render/RenderFixture.h"

namespace eng::test {
namespace {

constexpr int k_Squares = 4;
constexpr float k_Side = 0.5f;        // m
constexpr float k_Spacing = 0.6f;     // m between square centres
constexpr float k_CameraBack = 3.0f;  // m

// A row of squares facing -z, one submesh each; `empty` leaves that submesh without triangles.
std::shared_ptr<Mesh> Row(int empty = -1) {
    auto mesh = Mesh::Create("Row");
    std::vector<Vec3> positions;
    const float h = k_Side * 0.5f;
    for (int i = 0; i < k_Squares; ++i) {
        const float x = (static_cast<float>(i) - 1.5f) * k_Spacing;
        for (const Vec3& corner : {Vec3(-h, -h, 0), Vec3(-h, h, 0), Vec3(h, h, 0), Vec3(h, -h, 0)})
            positions.push_back(corner + Vec3(x, 0, 0));
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(std::vector<Vec3>(positions.size(), Vec3(0, 0, -1)));
    mesh->SetSubMeshCount(k_Squares);
    for (int i = 0; i < k_Squares; ++i) {
        if (i == empty) continue;
        const auto b = static_cast<uint32_t>(4 * i);
        const std::vector<uint32_t> front = {b, b + 1, b + 2, b, b + 2, b + 3};
        mesh->SetTriangles(front, i);
    }
    mesh->RecalculateBounds();
    return mesh;
}

using SubMeshRunTest = RenderTest;

TEST_F(SubMeshRunTest, NeighbouringSlotsAlikeShareACall) {
    const Color red{1.0f, 0.0f, 0.0f, 1.0f};
    const Color green{0.0f, 1.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        int empty;                                  // submesh without triangles, -1 for none
        std::array<int, k_Squares> material;        // which of two materials each slot draws with
        std::function<void(MeshRenderer&)> blocks;  // slot blocks set after the materials
        int calls;
        std::array<Color32, k_Squares> seen;  // each square's colour; black where nothing is drawn
    };
    const auto none = [](MeshRenderer&) {};
    const auto blockOn = [](std::vector<int> slots, Color c) {
        return [slots, c](MeshRenderer& r) {
            MaterialPropertyBlock b;
            b.SetColor("_BaseColor", c);
            for (int s : slots) r.SetPropertyBlock(b, s);
        };
    };
    const Color32 r{255, 0, 0, 255};
    const Color32 g{0, 255, 0, 255};
    const Color32 k{0, 0, 0, 255};
    const Case cases[] = {
        {"one material", -1, {0, 0, 0, 0}, none, 1, {r, r, r, r}},
        {"another material between", -1, {0, 0, 1, 0}, none, 3, {r, r, g, r}},
        {"the same material apart", -1, {0, 1, 0, 1}, none, 4, {r, g, r, g}},
        {"a slot of its own colour", -1, {0, 0, 0, 0}, blockOn({1}, green), 3, {r, g, r, r}},
        {"equal colours on every slot", -1, {0, 0, 0, 0}, blockOn({0, 1, 2, 3}, green), 1, {g, g, g, g}},
        {"an empty submesh", 2, {0, 1, 0, 1}, none, 3, {r, g, k, g}},
        {"an empty submesh inside a run", 1, {0, 0, 0, 0}, none, 1, {r, k, r, r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        RenderSettings::Current().msaaSamples = 1;
        Camera& camera = MakeCamera({0.0f, 0.0f, -k_CameraBack});
        const std::array<std::shared_ptr<Material>, 2> materials = {Unlit(red), Unlit(green)};
        MeshRenderer& renderer = MakeObject("Row", Row(c.empty), materials[0]);
        std::vector<std::shared_ptr<Material>> slots;
        for (int m : c.material) slots.push_back(materials[static_cast<size_t>(m)]);
        renderer.SetMaterials(slots);
        c.blocks(renderer);
        const Image image = Draw(camera);
        EXPECT_EQ(camera.LastStats().drawCalls, c.calls);
        EXPECT_EQ(camera.LastStats().triangles, 2 * (c.empty < 0 ? k_Squares : k_Squares - 1));
        const float pixelsPerMetre = 16.0f / (k_CameraBack * std::tan(30.0f * k_DegToRad));
        for (int i = 0; i < k_Squares; ++i) {
            const float x = (static_cast<float>(i) - 1.5f) * k_Spacing;
            EXPECT_EQ(image.At(static_cast<int>(16.0f + x * pixelsPerMetre), 16), c.seen[static_cast<size_t>(i)])
                << "square " << i;
        }
    }
}

}  // namespace
}  // namespace eng::test
