// Shaders that share pieces of text: an "@include" line stands for a piece from the shaders
// folder, the lines after it still compile, and a missing piece fails only that shader.

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/render/RenderFixture.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// An assets folder of its own, with the engine's common declarations and two pieces.
class ShaderIncludeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "shader-include-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        fs::create_directories(m_Root / "shaders");
        fs::copy_file(fs::path(QM_SOURCE_ASSETS) / "shaders" / "Common.glsl", m_Root / "shaders" / "Common.glsl");
        std::ofstream(m_Root / "shaders" / "Warm.glsl")
            << "#ifdef FRAGMENT\nvec3 Warm() { return vec3(1.0, 0.5, 0.0); }\n"
               "#endif\n";
        std::ofstream(m_Root / "shaders" / "Half.glsl") << "#ifdef FRAGMENT\nfloat Half(float x) { return 0.5 * x; }\n"
                                                           "#endif\n";
        SetAssetRoot(m_Root);
    }
    void TearDown() override {
        SetAssetRoot({});
        fs::remove_all(m_Root);
        RenderTest::TearDown();
    }

    // A full-picture quad in a shader whose fragment stage colours it with `colour`, after `pieces`.
    Image DrawWith(const std::string& pieces, const std::string& colour) {
        const std::string source = pieces +
                                   "#ifdef VERTEX\n"
                                   "void main() { gl_Position = qm_ViewProj * (qm_Model * vec4(qm_Position, 1.0)); }\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "out vec4 qm_FragColor;\n"
                                   "void main() { qm_FragColor = vec4(" +
                                   colour +
                                   ", 1.0); }\n"
                                   "#endif\n";
        auto material = Material::Create(Shader::FromSource("Pieces", source), "Pieces");
        GameObject& object = GameObject::Create("Quad");
        object.AddComponent<MeshFilter>(Quad(4.0f));
        object.AddComponent<MeshRenderer>(material);
        Camera& camera = MakeCamera();
        const Image image = Draw(camera);
        Scene::Destroy(camera.Object());
        Scene::Destroy(object);
        return image;
    }

    fs::path m_Root;
};

TEST_F(ShaderIncludeTest, PiecesStandInForTheirLines) {
    const Color32 pieces =
        DrawWith("// @include Warm\n// @include Half\n", "Warm() * vec3(1.0, Half(1.0), 1.0)").At(16, 16);
    const Color32 plain = DrawWith("", "vec3(1.0, 0.25, 0.0)").At(16, 16);
    EXPECT_EQ(pieces.r, 255);
    EXPECT_EQ(pieces.g, plain.g);
    EXPECT_GT(pieces.g, 0);
    EXPECT_EQ(pieces.b, 0);
}

TEST_F(ShaderIncludeTest, AMissingPieceFailsOnlyThatShaderAndSaysWhich) {
    LogCapture log;
    EXPECT_EQ(DrawWith("// @include Nowhere\n", "vec3(1.0)").At(16, 16).r, 0);
    EXPECT_TRUE(log.Contains("'Nowhere'"));
    EXPECT_EQ(DrawWith("// @include Warm\n", "Warm()").At(16, 16).r, 255);
}

}  // namespace
}  // namespace eng::test
