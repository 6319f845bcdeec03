// The interior is fitted to the skin it is measured from: the two generated characters measure
// close to the standard trunk the interior is drawn for, and their bare thighs lie round their bones.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_inverse.hpp>

#include "content/characters/Characters.h"
#include "engine/render/Mesh.h"
#include "game/body/fit/BodyFit.h"

namespace qm {
namespace {

// The character's meshes as the skinned body decodes them: bind-space arrays, the dominant game
// bone of each vertex, and the bind matrices each way.
struct Decoded {
    std::vector<SkinPart> parts;
    std::vector<eng::Mat4> bind, bindWorld;
    SkinBoneLayout layout;
    AvatarConfig cfg;

    explicit Decoded(const CharacterModel& model) {
        for (const FingerBone& f : model.fingers)
            layout.fingerHand.push_back(f.hand == Hand::Left ? Bone::HandL : Bone::HandR);
        for (const TwistBone& t : model.twists) {
            const auto b = static_cast<size_t>(t.bone);
            if (layout.twistCount[b] == 0) layout.twistFirst[b] = static_cast<int>(layout.twistBone.size());
            ++layout.twistCount[b];
            layout.twistBone.push_back(t.bone);
        }
        layout.faceCount = static_cast<int>(model.face.size());
        bind = model.body->BindPoses();
        for (const eng::Mat4& m : bind) bindWorld.push_back(glm::inverse(m));
        Add("Body", *model.body, model.bodySkinSubmesh);
        if (model.head) Add("Head", *model.head, model.headSkinSubmesh);
    }
    void Add(const char* name, const eng::Mesh& mesh, int skinSub) {
        SkinPart part;
        part.name = name;
        part.pos = mesh.Vertices();
        part.nrm = mesh.Normals();
        part.bw = mesh.BoneWeights();
        for (const eng::BoneWeight& w : part.bw) part.dom.push_back(DominantBone(w, layout));
        for (int s = 0; s < mesh.SubMeshCount(); ++s) part.tris.push_back(mesh.GetSubMesh(s).indices);
        part.skinSub = skinSub;
        parts.push_back(std::move(part));
    }
    SkinBodyView View() const {
        SkinBodyView view;
        view.parts = parts;
        view.bind = bind;
        view.bindWorld = bindWorld;
        view.cfg = &cfg;
        view.layout = &layout;
        return view;
    }
};

class CharacterFitTest : public ::testing::TestWithParam<BodyType> {};

TEST_P(CharacterFitTest, TheCharacterMeasuresCloseToTheStandardTrunk) {
    const std::shared_ptr<CharacterModel> model = MakeCharacterMeshes(GetParam());
    ASSERT_TRUE(model && model->body);
    const Decoded decoded(*model);
    const TrunkFit fit = BodyFit::MeasureFit(decoded.View());
    const TrunkFit standard = TrunkFit::Default();
    constexpr float k_Agree = 0.03f;  // m: a person is not the standard, but near it
    EXPECT_NEAR(fit.chestHalfWidth, standard.chestHalfWidth, k_Agree);
    EXPECT_NEAR(fit.chestFront, standard.chestFront, k_Agree);
    EXPECT_NEAR(fit.chestBack, standard.chestBack, k_Agree);
    EXPECT_NEAR(fit.bellyHalfWidth, standard.bellyHalfWidth, k_Agree);
    EXPECT_NEAR(fit.bellyFront, standard.bellyFront, k_Agree);
    EXPECT_NEAR(fit.bellyBack, standard.bellyBack, k_Agree);
    EXPECT_NEAR(fit.headHalfWidth, standard.headHalfWidth, k_Agree);
    EXPECT_NEAR(fit.headTop, standard.headTop, k_Agree);
    EXPECT_TRUE(fit.HasSkull());
    // The bare thighs lie round their bones. (Sleeved arms show skin only at their ends, so their
    // slices are measured from little.)
    for (Bone b : {Bone::ThighL, Bone::ThighR}) {
        const std::vector<eng::Vec3>& slices = fit.limbs[static_cast<size_t>(b)];
        ASSERT_EQ(slices.size(), 7u) << int(b);
        for (size_t i = 1; i + 1 < slices.size(); ++i) {
            EXPECT_LT(std::hypot(slices[i].x, slices[i].y), 0.5f * slices[i].z + 0.005f) << int(b) << " " << i;
            EXPECT_GT(slices[i].z, 0.02f) << int(b) << " " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, CharacterFitTest, ::testing::Values(BodyType::Male, BodyType::Female));

}  // namespace
}  // namespace qm
