// The interior is fitted to the skin it is measured from: the two generated characters measure
// close to the standard trunk the interior is drawn for, and their bare thighs lie round their bones.

#include <gtest/gtest.h>

#include "content/characters/Characters.h"
#include "engine/render/Mesh.h"
#include "game/body/fit/BodyFit.h"
#include "support/DecodedCharacter.h"

namespace qm {
namespace {

class CharacterFitTest : public ::testing::TestWithParam<BodyType> {};

TEST_P(CharacterFitTest, TheCharacterMeasuresCloseToTheStandardTrunk) {
    const std::shared_ptr<CharacterModel> model = MakeCharacterMeshes(GetParam());
    ASSERT_TRUE(model && model->body);
    const test::DecodedCharacter decoded(*model);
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
