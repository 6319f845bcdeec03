// The sun darkens the ground behind a caster exactly when it casts shadows, and the caster and the
// receiver can each opt out.

#include "engine/render/Light.h"
#include "engine/render/RenderFixture.h"

namespace eng::test {
namespace {

class ShadowTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RenderSettings::Current().shadowResolution = 512;
        // Looking straight down from 10 m, picture top towards +z.
        m_Camera = &MakeCamera({0.0f, 10.0f, 0.0f});
        m_Camera->GetTransform().SetRotation(Euler(90.0f, 0.0f, 0.0f));
        GameObject& sunObject = GameObject::Create("Sun");
        sunObject.GetTransform().SetRotation(Euler(45.0f, 0.0f, 0.0f));  // down and towards +z
        m_Sun = &sunObject.AddComponent<Light>(LightType::Directional);
        m_Sun->SetShadows(LightShadows::Soft);
        auto lit = Material::Create("Lit");
        lit->SetFloat("_Smoothness", 0.0f);
        m_Ground = &MakeObject("Ground", Quad(1.0f), lit);
        m_Ground->GetTransform().SetRotation(Euler(90.0f, 0.0f, 0.0f));  // faces up
        m_Ground->GetTransform().SetLocalScale(Vec3(20.0f));
        m_Caster = &MakeObject("Caster", Cube(1.5f), lit, {0.0f, 2.0f, 0.0f});
    }

    // Brightness of the ground where the caster's shadow falls (2 m towards +z) and where it
    // cannot (2 m towards -z).
    std::pair<int, int> ShadowAndLight() {
        const Image image = Draw(*m_Camera);
        return {image.At(16, 10).r, image.At(16, 21).r};
    }

    Camera* m_Camera = nullptr;
    Light* m_Sun = nullptr;
    MeshRenderer* m_Ground = nullptr;
    MeshRenderer* m_Caster = nullptr;
};

TEST_F(ShadowTest, TheCasterDarkensTheGroundBehindIt) {
    const auto [shadow, light] = ShadowAndLight();
    EXPECT_GT(light, 150);
    EXPECT_LT(shadow, light - 60);
    EXPECT_GT(m_Camera->LastStats().shadowDrawCalls, 0);
}

TEST_F(ShadowTest, NoShadowWithoutSunShadowsACasterOrAReceiver) {
    struct Case {
        const char* name;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"sun without shadows", [this] { m_Sun->SetShadows(LightShadows::None); }},
        {"caster casts none", [this] { m_Caster->SetCastShadows(false); }},
        {"ground receives none", [this] { m_Ground->SetReceiveShadows(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Sun->SetShadows(LightShadows::Soft);
        m_Caster->SetCastShadows(true);
        m_Ground->SetReceiveShadows(true);
        c.apply();
        const auto [shadow, light] = ShadowAndLight();
        EXPECT_NEAR(shadow, light, 3);
    }
}

// The shadow map needs depth alone, so a caster goes in one call whatever its materials; one too
// small for the map's texels goes in none.
TEST_F(ShadowTest, ACasterIsOneShadowCallAndATinyOneNone) {
    auto parts = Mesh::Create("Parts");
    const std::shared_ptr<Mesh> cube = Cube(1.5f);
    parts->SetVertices(cube->Vertices());
    parts->SetNormals(cube->Normals());
    const std::vector<uint32_t>& all = cube->GetSubMesh(0).indices;
    const size_t half = all.size() / 6 * 3;
    parts->SetTriangles(std::span(all).first(half), 0);
    parts->SetTriangles(std::span(all).subspan(half), 1);
    parts->RecalculateBounds();
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        int materials;
        int calls;
    };
    const Case cases[] = {
        {"two submeshes of two materials", parts, 2, 1},
        {"a cube of a centimetre", Cube(0.01f), 1, 0},
    };
    m_Ground->SetCastShadows(false);  // the caster alone in the map
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Caster->GetComponent<MeshFilter>()->SetMesh(c.mesh);
        std::vector<std::shared_ptr<Material>> materials;
        for (int i = 0; i < c.materials; ++i) materials.push_back(Material::Create("Lit"));
        m_Caster->SetMaterials(materials);
        const auto [shadow, light] = ShadowAndLight();
        EXPECT_EQ(m_Camera->LastStats().shadowDrawCalls, c.calls);
        if (c.calls > 0) {
            EXPECT_EQ(m_Camera->LastStats().shadowTriangles, c.mesh->TriangleCount());
            EXPECT_LT(shadow, light - 60);
        }
    }
}

TEST_F(ShadowTest, AShadowOnlyCasterIsUnseenButStillCasts) {
    m_Caster->SetCastShadows(ShadowCasting::ShadowsOnly);
    const Image image = Draw(*m_Camera);
    EXPECT_LT(image.At(16, 10).r, image.At(16, 21).r - 60);
    EXPECT_EQ(image.At(16, 16), image.At(5, 16));  // no cube drawn in the middle
}

}  // namespace
}  // namespace eng::test
