// Face poses, the corpse's slackening face and grip shapes of held objects.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/body/skin/FacePose.h"
#include "game/body/skin/GripShapes.h"

namespace qm {
namespace {

// Each weight drives its own fields, and the sign of lids and mouth picks the field: lids at -1
// use wide, giving -10, and mouth at -0.5 uses purse, giving 0.5 * -6 = -3. The brow reacts to
// brows alone, 0.5 * 8 = 4, though the other weights are 1.
TEST(FacePoseTest, EachBoneTurnsByItsOwnGroupOfWeights) {
    FaceBone jaw;
    jaw.open = 20.0f;
    FaceBone lid;
    lid.close = 30.0f;
    lid.wide = -10.0f;
    FaceBone corner;
    corner.stretch = 9.0f;
    corner.purse = -6.0f;
    FaceBone brow;
    brow.pain = 8.0f;
    struct Case {
        const FaceBone* bone;
        float jaw, lids, brows, mouth, expected;
    };
    // A jaw weight of 0 presses the jaw slightly past closed: the factor is 1.05 * jaw - 0.05, so
    // 0 gives -0.05 * 20 = -1 and 1 gives the full 20.
    const Case cases[] = {
        {&jaw, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f},   {&jaw, 1.0f, 0.0f, 0.0f, 0.0f, 20.0f},
        {&lid, 0.0f, 0.5f, 0.0f, 0.0f, 15.0f},   {&lid, 0.0f, -1.0f, 0.0f, 0.0f, -10.0f},
        {&corner, 0.0f, 0.0f, 0.0f, 1.0f, 9.0f}, {&corner, 0.0f, 0.0f, 0.0f, -0.5f, -3.0f},
        {&brow, 1.0f, 1.0f, 0.5f, 1.0f, 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FacePose::Angle(*c.bone, c.jaw, c.lids, c.brows, c.mouth), c.expected, 1e-4f);
}

TEST(FacePoseTest, OnlyTheBonesBothListsHaveArePosed) {
    eng::ResetProcessState();
    eng::GameObject& a = eng::GameObject::Create("A");
    eng::GameObject& b = eng::GameObject::Create("B");
    // A rotation other than identity, so that a stray write to this object would show.
    b.GetTransform().SetLocalRotation(eng::AngleAxis(5.0f, eng::k_Up));
    FaceBone open;
    open.open = 10.0f;
    open.axis = eng::k_Right;
    const FaceBone defs[3] = {open, open, open};
    // Two bones against three definitions, one of the bones null: Apply has to skip the null entry
    // and stop at the shorter list.
    eng::Transform* bones[2] = {&a.GetTransform(), nullptr};
    FacePose::Apply(bones, defs, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(eng::Angle(a.GetTransform().LocalRotation(), eng::AngleAxis(10.0f, eng::k_Right)), 0.0f, 0.01f);
    EXPECT_NEAR(eng::Angle(b.GetTransform().LocalRotation(), eng::AngleAxis(5.0f, eng::k_Up)), 0.0f, 0.01f);
    eng::ResetProcessState();
}

TEST(CorpseFaceTest, HoldsThenSlackensIntoADeadFaceAndStops) {
    // There is no fixture for this test, so it resets the process state itself, here and at the
    // end.
    eng::ResetProcessState();
    eng::GameObject& head = eng::GameObject::Create("Head");
    eng::GameObject& jawBone = eng::GameObject::Create("Jaw", &head.GetTransform());
    CorpseFace& face = head.AddComponent<CorpseFace>();
    FaceBone jaw;
    jaw.open = 20.0f;
    jaw.axis = eng::k_Right;
    // Bones and definitions are matched by index, so both lists must keep the same order.
    face.bones = {&jawBone};
    face.defs = {jaw};
    // The corpse starts from a wide open jaw, which makes the change to the dead face easy to
    // measure.
    face.jaw = 1.0f;
    auto angle = [&] {
        float deg;
        eng::Vec3 axis;
        eng::ToAngleAxis(jawBone.GetTransform().LocalRotation(), deg, axis);
        return deg;
    };
    // Up to 0.5 s in total the face keeps the expression it started with.
    face.Advance(0.25f);
    EXPECT_NEAR(angle(), 20.0f, 0.05f);
    face.Advance(0.25f);
    EXPECT_NEAR(angle(), 20.0f, 0.05f);
    EXPECT_TRUE(face.Enabled());
    face.Advance(2.6f);  // 3.1 s
    // The slackened jaw goes through the same 1.05 * w - 0.05 mapping as a living one, with
    // k_DeadJaw as the weight.
    EXPECT_NEAR(angle(), (CorpseFace::k_DeadJaw * 1.05f - 0.05f) * 20.0f, 0.05f);
    EXPECT_TRUE(face.Enabled());
    // At 3.1 s the dead face is already reached but the component is still enabled; the next small
    // step turns it off.
    face.Advance(0.01f);
    EXPECT_FALSE(face.Enabled());
    eng::ResetProcessState();
}

class GripShapesTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    void TearDown() override { eng::ResetProcessState(); }
};

// With no solid collider the result is a null pointer, not an object with an empty list, and a
// null root gives the same. Callers have to check for it.
TEST_F(GripShapesTest, TriggersGiveNoShapes) {
    eng::GameObject& root = eng::GameObject::Create("Root");
    root.AddComponent<eng::SphereCollider>().SetTrigger(true);
    EXPECT_EQ(GripShapes::For(&root.GetTransform()), nullptr);
    EXPECT_EQ(GripShapes::For(nullptr), nullptr);
}

TEST_F(GripShapesTest, CollidersBecomeCapsulesSpheresAndBoxesInTheRootsSpace) {
    eng::GameObject& root = eng::GameObject::Create("Root");
    // Position and rotation must drop out of the shapes, while the scale of 2 stays in their sizes
    // and offsets.
    root.GetTransform().SetPositionAndRotation({1.0f, 2.0f, 3.0f}, eng::AngleAxis(90.0f, eng::k_Up));
    root.GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    // A sphere under a parent stretched along one axis takes the largest scale.
    eng::GameObject& stretched = eng::GameObject::Create("Stretched", &root.GetTransform());
    // With the root's 2 the scales are 2, 6 and 2, so the radius is 0.05 * 6 = 0.3. The offset of
    // 0.1 becomes 0.2.
    stretched.GetTransform().SetLocalScale({1.0f, 3.0f, 1.0f});
    stretched.GetTransform().SetLocalPosition({0.1f, 0.0f, 0.0f});
    (void)stretched.AddComponent<eng::SphereCollider>().SetRadius(0.05f);
    // A capsule shorter than its width is a sphere.
    eng::GameObject& stub = eng::GameObject::Create("Stub", &root.GetTransform());
    // 0.5 here cancels the root's 2, so the collider sizes below can be read directly. The height
    // of 0.15 is less than the width of 0.2, which leaves no straight part and makes both ends one
    // point.
    stub.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    auto& capsule = stub.AddComponent<eng::CapsuleCollider>();
    (void)capsule.SetRadius(0.1f);
    (void)capsule.SetHeight(0.15f);
    // Hulls: round across x and z within 15 % make upright capsules, others boxes.
    eng::GameObject& round = eng::GameObject::Create("Round", &root.GetTransform());
    // The half widths 0.1 and 0.09 differ by about 10 %, so this hull counts as round, and the
    // capsule's radius is their mean, 0.095.
    round.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    (void)round.AddComponent<eng::ConvexCollider>().SetPoints(
        {{-0.1f, -0.3f, -0.09f}, {0.1f, 0.3f, 0.09f}, {0.1f, -0.3f, -0.09f}, {-0.1f, 0.3f, 0.09f}});
    // Half widths of 0.2 and 0.05 are far from round, so this one stays a box.
    eng::GameObject& flat = eng::GameObject::Create("Flat", &root.GetTransform());
    flat.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    (void)flat.AddComponent<eng::ConvexCollider>().SetPoints(
        {{-0.2f, -0.1f, -0.05f}, {0.2f, 0.1f, 0.05f}, {0.2f, -0.1f, -0.05f}, {-0.2f, 0.1f, 0.05f}});
    auto grip = GripShapes::For(&root.GetTransform());
    ASSERT_TRUE(grip);
    ASSERT_EQ(grip->Shapes().size(), 4u);
    // The checks by index rely on the shapes coming in the order in which the children were
    // created.
    const GripShapes::Shape& sphere = grip->Shapes()[0];
    EXPECT_FALSE(sphere.box);
    EXPECT_NEAR(sphere.r, 0.05f * 6.0f, 1e-5f);
    EXPECT_LT(eng::Length(sphere.a - eng::Vec3(0.2f, 0.0f, 0.0f)), 1e-4f);  // root space keeps the root's scale out
    const GripShapes::Shape& stubShape = grip->Shapes()[1];
    EXPECT_EQ(stubShape.a, stubShape.b);
    EXPECT_NEAR(stubShape.r, 0.1f, 1e-5f);
    const GripShapes::Shape& upright = grip->Shapes()[2];
    EXPECT_FALSE(upright.box);
    EXPECT_NEAR(upright.r, (0.1f + 0.09f) * 0.5f, 1e-4f);
    EXPECT_GT(eng::Length(upright.b - upright.a), 0.1f);
    EXPECT_TRUE(grip->Shapes()[3].box);
    EXPECT_NEAR(grip->Shapes()[3].half.x, 0.2f, 1e-4f);
    // The same object gives the same shapes; a point deep in the box is inside by its nearest face.
    EXPECT_EQ(GripShapes::For(&root.GetTransform()), grip);
    const eng::Vec3 boxCentre = grip->ToLocal(flat.GetTransform().Position());
    // Taking the smaller of the two makes this one-sided: any distance down to or below -0.05, the
    // box's half depth, passes. Other shapes overlap this point, so the result may lie deeper than
    // the box alone would give.
    EXPECT_NEAR(grip->Shapes()[3].box ? grip->Distance(boxCentre) : 0.0f, std::min(grip->Distance(boxCentre), -0.05f),
                1e-4f);
}

TEST_F(GripShapesTest, DistanceInsideABoxIsItsDeepestAxis) {
    eng::GameObject& root = eng::GameObject::Create("Root");
    (void)root.AddComponent<eng::BoxCollider>().SetSize({0.4f, 0.2f, 0.1f});
    auto grip = GripShapes::For(&root.GetTransform());
    ASSERT_TRUE(grip);
    EXPECT_NEAR(grip->Distance({0.0f, 0.0f, 0.0f}), -0.05f, 1e-5f);
    EXPECT_NEAR(grip->Distance({0.0f, 0.0f, 0.2f}), 0.15f, 1e-5f);
    EXPECT_NEAR(grip->Distance({0.3f, 0.2f, 0.0f}), std::sqrt(0.01f + 0.01f), 1e-5f);
}

}  // namespace
}  // namespace qm
