// The training dummy on a real physics floor: it stands unaided, blows at or above the threshold
// knock it down (less for the legs, never for the arms, more for a punch), it lies limp and gets
// up again, and its status line.

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/gore/Corpse.h"
#include "game/player/TrainingDummy.h"
#include "support/GoreScene.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

using test::StandingAvatar;

class TrainingDummyTest : public test::GoreTest {
protected:
    TrainingDummy& Dummy() {
        MakeHub();
        m_Avatar = std::make_unique<StandingAvatar>();
        test::GiveMaterials(*m_Avatar->body);
        m_Avatar->body->leather = m_Avatar->body->skin;
        m_Avatar->body->Build(AvatarConfig{});
        m_Avatar->view->mannequin = *m_Avatar->body;
        eng::GameObject& object = eng::GameObject::Create("Dummy");
        TrainingDummy& dummy = object.AddComponent<TrainingDummy>();
        dummy.avatar = *m_Avatar->view;
        Step();
        return dummy;
    }
    float HeadHeight(const TrainingDummy& d) const { return d.Body()->BodyOf(Bone::Head)->Position().y; }
    eng::Transform& Part(const TrainingDummy& d, Bone b) const {
        return d.Body()->bones[static_cast<size_t>(b)]->GetTransform();
    }

    std::unique_ptr<StandingAvatar> m_Avatar;
};

TEST_F(TrainingDummyTest, ItStandsUnaidedFallsWhenStruckAndGetsUp) {
    TrainingDummy& dummy = Dummy();
    ASSERT_NE(dummy.Body(), nullptr);
    EXPECT_TRUE(dummy.Body()->Kept());
    EXPECT_EQ(dummy.Body()->Object().Name(), "TrainingDummy");
    EXPECT_EQ(Corpse::Count(), 0) << "the dummy's ragdoll is outside the corpse pool";
    const float standing = HeadHeight(dummy);
    EXPECT_GT(standing, 1.4f);
    Step(static_cast<int>(3.0f / test::k_GoreStep));
    EXPECT_NEAR(HeadHeight(dummy), standing, 0.05f) << "three seconds later it still stands";

    dummy.Impact(&Part(dummy, Bone::Chest), 38.0f);
    EXPECT_TRUE(dummy.Down());
    Step(static_cast<int>(2.5f / test::k_GoreStep));
    EXPECT_LT(HeadHeight(dummy), 0.6f) << "limp, it falls";
    EXPECT_EQ(dummy.Strength(), 0.0f);
    EXPECT_TRUE(dummy.Down());
    dummy.Impact(&Part(dummy, Bone::Chest), 500.0f);  // no knock-down while down
    Step(static_cast<int>(0.8f / test::k_GoreStep));
    EXPECT_FALSE(dummy.Down()) << "3.2 s after the blow it starts to get up";
    Step(static_cast<int>(4.0f / test::k_GoreStep));
    EXPECT_EQ(dummy.Strength(), 1.0f);
    EXPECT_GT(HeadHeight(dummy), 1.4f) << "and stands again";
    const std::string report = dummy.Report();
    EXPECT_EQ(report.rfind("up, strength 1.00, head ", 0), 0u) << report;
}

struct BlowCase {
    const char* name;
    Bone part;
    bool noPart;
    float impulse;
    bool down;
};

class TrainingDummyBlowTest : public TrainingDummyTest, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(TrainingDummyBlowTest, OnlyABlowAtTheThresholdOfThatPartKnocksItDown) {
    const BlowCase& c = GetParam();
    TrainingDummy& dummy = Dummy();
    ASSERT_NE(dummy.Body(), nullptr);
    dummy.Impact(c.noPart ? nullptr : &Part(dummy, c.part), c.impulse);
    EXPECT_EQ(dummy.Down(), c.down);
}

INSTANTIATE_TEST_SUITE_P(Blows, TrainingDummyBlowTest,
                         ::testing::Values(BlowCase{"ChestBelow", Bone::Chest, false, 37.0f, false},
                                           BlowCase{"ChestAt", Bone::Chest, false, 38.0f, true},
                                           BlowCase{"ThighAtLegThreshold", Bone::ThighL, false, 28.5f, true},
                                           BlowCase{"ShinBelow", Bone::ShinR, false, 28.4f, false},
                                           BlowCase{"ForearmNever", Bone::ForearmL, false, 500.0f, false},
                                           BlowCase{"HandNever", Bone::HandR, false, 500.0f, false},
                                           BlowCase{"NoPart", Bone::Chest, true, 38.0f, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TrainingDummyTest, HardBlowsKeepItDownLongerUpToOnePointEightTimes) {
    struct Case {
        float impulse, downFor;
    };
    for (const Case& c : {Case{76.0f, 5.76f}, Case{500.0f, 5.76f}, Case{50.0f, 3.2f * 50.0f / 38.0f}}) {
        TrainingDummy& dummy = Dummy();
        dummy.Impact(&Part(dummy, Bone::Chest), c.impulse);
        Step(static_cast<int>((c.downFor - 0.1f) / test::k_GoreStep));
        EXPECT_TRUE(dummy.Down()) << c.impulse;
        Step(static_cast<int>(0.2f / test::k_GoreStep));
        EXPECT_FALSE(dummy.Down()) << c.impulse;
        TearDown();
        SetUp();
    }
}

TEST_F(TrainingDummyTest, AWeaponHitCountsThreePointTwoPerMetrePerSecond) {
    TrainingDummy& dummy = Dummy();
    dummy.OnStruck(Part(dummy, Bone::Chest), {}, 11.8f);  // 37.76
    EXPECT_FALSE(dummy.Down());
    dummy.OnStruck(Part(dummy, Bone::Chest), {}, 12.0f);  // 38.4
    EXPECT_TRUE(dummy.Down());
}

TEST_F(TrainingDummyTest, ADummyWithoutABodySwitchesItselfOffAndReportsNotBuilt) {
    MakeHub();
    eng::GameObject& object = eng::GameObject::Create("Dummy");
    TrainingDummy& dummy = object.AddComponent<TrainingDummy>();
    Step();
    EXPECT_FALSE(dummy.Enabled());
    EXPECT_EQ(dummy.Report(), "not built");
}

}  // namespace
}  // namespace qm
