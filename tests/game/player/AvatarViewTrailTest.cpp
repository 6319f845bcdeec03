// The blood a living avatar leaves behind on a real floor: drops that fall from an open wound, or
// from the front of the belly when every wound is bandaged, and footprints that a bleeding leg
// prints after a full step, never from a cut leg or a shuffle.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/Transform.h"
#include "support/WoundScene.h"

namespace qm::test {
namespace {

class AvatarTrailTest : public WoundScene {
protected:
    int Prints() const {
        const auto& pools = hub->Pools();
        return static_cast<int>(
            std::count_if(pools.begin(), pools.end(), [](const BloodPool& p) { return p.print.x > 0.0f; }));
    }
};

TEST_F(AvatarTrailTest, DropsFallFromAnOpenWoundOrElseFromTheFrontOfTheBelly) {
    MakeWoundHub();
    const eng::Vec3 site{0.0f, 0.1f, 0.0f};
    for (const bool bandaged : {false, true}) {
        MakeAvatar();
        AvatarView& view = *avatar->view;
        view.AddSite(Bone::ForearmL, site);
        if (bandaged) view.Bandage(Bone::ForearmL, site, false);
        view.SetVitals(0.5f, 2.0f);
        const int before = DropCount();
        Step();
        ASSERT_EQ(DropCount(), before + 1) << "one drop at a time, bandaged " << bandaged;
        const eng::Vec3 drop = Drops().Particles().back().position;
        const eng::Vec3 wound = avatar->BoneOf(Bone::ForearmL)->TransformPoint(site);
        const eng::Vec3 belly = avatar->BoneOf(Bone::Pelvis)->TransformPoint({0.0f, 0.05f, 0.08f});
        const eng::Vec3 from = bandaged ? belly : wound;
        const eng::Vec3 other = bandaged ? wound : belly;
        EXPECT_LT(eng::Distance(drop, from - eng::Vec3(0.0f, 0.02f, 0.0f)), 0.02f) << "bandaged " << bandaged;
        EXPECT_GT(eng::Distance(drop, other), 0.1f) << "bandaged " << bandaged;
    }
}

TEST_F(AvatarTrailTest, ABleedingLegPrintsAfterAFullStepButNotWhenCutOrShuffling) {
    MakeWoundHub();
    struct Row {
        const char* name;
        float stride;  // m the left foot moves in one step
        bool cut;
        int prints;
    };
    for (const Row& r :
         {Row{"a step", 0.3f, false, 1}, Row{"a shuffle", 0.12f, false, 0}, Row{"a cut leg", 0.3f, true, 0}}) {
        MakeAvatar();
        AvatarView& view = *avatar->view;
        if (r.cut) {
            DismemberState state;
            state.Set(LimbChain::LeftLeg, LimbCut::Make(Bone::ShinL, 0.5f, {0, 1, 0}, false));
            view.ApplyDismember(DismemberState{}, state, false, eng::Vec3(0.0f));
        }
        view.AddSite(Bone::ThighL, {0.0f, 0.2f, 0.0f});
        view.SetVitals(0.5f, 2.0f);
        const int before = Prints();
        eng::Transform& foot = *avatar->BoneOf(Bone::FootL);
        foot.SetPosition({-0.1f, 0.08f, 0.0f});
        Step(2);
        foot.SetPosition({-0.1f, 0.08f, r.stride});  // lifted and set down a stride ahead
        Step();
        Step();  // standing still: the foot is planted
        EXPECT_EQ(Prints() - before, r.prints) << r.name;
    }
}

}  // namespace
}  // namespace qm::test
