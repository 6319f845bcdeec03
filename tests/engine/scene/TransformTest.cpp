/*
 * Checks how world and local poses follow from each other along a chain of transforms. Poses are
 * set at one level and read at another, directly, through the matrix and through the inverse, so
 * the separate routes must agree. Other cases watch the change counter that copies of a pose rely
 * on, the order of children, the refusal of loops, and a scale of zero, which has no inverse. The
 * expected numbers come from quarter turns and small scales and can be worked out by hand.
 */
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

// Checks each axis by itself with an absolute tolerance, which suits the small coordinates used
// here. The checks are not fatal, so one failure still shows the other axes.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

using TransformTest = SceneTest;

TEST_F(TransformTest, WorldPoseComposesDownTheChain) {
    Transform& parent = GameObject::Create("parent").GetTransform();
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalRotation(Euler(0, 90, 0));  // +z turns toward +x
    parent.SetLocalScale({2, 2, 2});
    Transform& child = GameObject::Create("child", &parent).GetTransform();
    child.SetLocalPosition({0, 0, 1});

    // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0),
    // and added to (1, 2, 3) gives (3, 2, 3).
    ExpectNear(child.Position(), {3, 2, 3});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(child.LossyScale(), {2, 2, 2});
    ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 1});
    // With w = 1 the matrix's translation applies, so the child's origin must land on its world
    // position.
    const Vec4 viaMatrix = child.LocalToWorld() * Vec4(0, 0, 0, 1);
    ExpectNear(Vec3(viaMatrix), child.Position());

    // The same steps backwards: (1, 2, 5) less the parent's (1, 2, 3) is (0, 0, 2), the inverse
    // turn makes it (-2, 0, 0), and halving gives (-1, 0, 0).
    child.SetPosition({1, 2, 5});
    ExpectNear(child.LocalPosition(), {-1, 0, 0});
    // To face nowhere in the world, the child must undo its parent's 90 degrees. The angle between
    // the rotations is compared because a quaternion and its negative are the same rotation.
    child.SetRotation(Quat::Identity());
    EXPECT_NEAR(Angle(child.LocalRotation(), Euler(0, -90, 0)), 0.0f, 1e-3f);
}

// What copies world poses elsewhere passes over a transform that reports no change, so every way a
// world pose can change must be reported, on the transform and everything below it.
TEST_F(TransformTest, EveryChangeOfAWorldPoseIsReported) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so a change can reach the
        // transforms only through these parameters.
        void (*change)(Transform& parent, Transform& child, Transform& other);
    };
    // The case that keeps the world pose must be reported as well, although the pose is meant to
    // come out the same.
    const Case cases[] = {
        {"the child's local position", [](Transform&, Transform& c, Transform&) { c.SetLocalPosition({1, 0, 0}); }},
        {"the child's local rotation",
         [](Transform&, Transform& c, Transform&) { c.SetLocalRotation(Euler(0, 10, 0)); }},
        {"the child's local scale", [](Transform&, Transform& c, Transform&) { c.SetLocalScale({2, 2, 2}); }},
        {"the child's world position", [](Transform&, Transform& c, Transform&) { c.SetPosition({0, 3, 0}); }},
        {"the child's world rotation", [](Transform&, Transform& c, Transform&) { c.SetRotation(Euler(5, 0, 0)); }},
        {"the parent's pose", [](Transform& p, Transform&, Transform&) { p.SetLocalPosition({0, 0, 4}); }},
        {"the parent's scale", [](Transform& p, Transform&, Transform&) { p.SetLocalScale({1, 3, 1}); }},
        {"a new parent", [](Transform&, Transform& c, Transform& o) { c.SetParent(&o, false); }},
        {"a new parent, keeping the world pose", [](Transform&, Transform& c, Transform& o) { c.SetParent(&o); }},
        {"no parent", [](Transform&, Transform& c, Transform&) { c.SetParent(nullptr, false); }},
    };
    // Each round builds its own chain, so no change carries over from the case before.
    for (const Case& test : cases) {
        Transform& grand = GameObject::Create("grand").GetTransform();
        Transform& parent = GameObject::Create("parent", &grand).GetTransform();
        Transform& child = GameObject::Create("child", &parent).GetTransform();
        Transform& grandchild = GameObject::Create("grandchild", &child).GetTransform();
        // The counters are read before the other object is created and moved, so the check below
        // also covers that move. They are compared only for equality, so a change may raise them
        // by any amount.
        const uint64_t grandBefore = grand.Changed();
        const uint64_t childBefore = child.Changed();
        const uint64_t grandchildBefore = grandchild.Changed();
        Transform& other = GameObject::Create("other").GetTransform();
        // Away from the origin, so that taking it as parent with the local pose kept really moves
        // the child.
        other.SetLocalPosition({5, 0, 0});
        EXPECT_EQ(grandchild.Changed(), grandchildBefore) << test.what << ": moving another object moves nothing here";
        test.change(parent, child, other);
        EXPECT_NE(child.Changed(), childBefore) << test.what;
        EXPECT_NE(grandchild.Changed(), grandchildBefore) << test.what;
        EXPECT_EQ(grand.Changed(), grandBefore) << test.what << ": a parent is not moved by its child";
    }
}

TEST_F(TransformTest, ReparentKeepsWorldOrLocalPose) {
    Transform& a = GameObject::Create("a").GetTransform();
    a.SetLocalPosition({10, 0, 0});
    a.SetLocalRotation(Euler(0, 90, 0));
    a.SetLocalScale({2, 1, 1});
    Transform& item = GameObject::Create("item").GetTransform();
    item.SetLocalPosition({0, 1, 0});
    item.SetLocalRotation(Euler(30, 0, 0));

    ASSERT_TRUE(item.SetParent(&a, true));
    ExpectNear(item.Position(), {0, 1, 0});
    EXPECT_NEAR(Angle(item.Rotation(), Euler(30, 0, 0)), 0.0f, 1e-3f);
    // The parent's scale is uneven, (2, 1, 1), so the item's local scale must make up for it to
    // read as one again.
    ExpectNear(item.LossyScale(), {1, 1, 1});

    ASSERT_TRUE(item.SetParent(nullptr, true));
    ExpectNear(item.Position(), {0, 1, 0});
    // Without a parent the local pose equals the world pose, (0, 1, 0), and now it is the local
    // one that stays. Neither the turn about y nor the scale along x alters it, so the world
    // position is (10, 0, 0) + (0, 1, 0).
    item.SetParent(&a, false);
    ExpectNear(item.LocalPosition(), {0, 1, 0});
    ExpectNear(item.Position(), {10, 1, 0});
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndLoopsAreRefused) {
    Transform& root = GameObject::Create("root").GetTransform();
    Transform& first = GameObject::Create("first", &root).GetTransform();
    Transform& second = GameObject::Create("second", &root).GetTransform();
    Transform& third = GameObject::Create("third", &root).GetTransform();
    // Leaving and coming back puts a child at the end, not in its old place, so third moves up to
    // index 1.
    second.SetParent(nullptr);
    second.SetParent(&root);
    ASSERT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(root.Children()[0], &first);
    EXPECT_EQ(root.Children()[1], &third);
    EXPECT_EQ(root.Children()[2], &second);
    EXPECT_EQ(root.FindChild("third"), &third);
    EXPECT_EQ(root.FindChild("nobody"), nullptr);

    LogCapture log;
    // One loop through a child and one directly onto itself. Each must log once and leave the
    // hierarchy as it was.
    EXPECT_FALSE(root.SetParent(&first));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_EQ(log.Count("loop in the hierarchy"), 2);
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_TRUE(first.IsUnder(root));
    EXPECT_FALSE(root.IsUnder(first));
}

TEST_F(TransformTest, AZeroScaleFlattensInsteadOfPoisoning) {
    Transform& flat = GameObject::Create("flat").GetTransform();
    flat.SetLocalScale({0, 1, 1});
    // Dividing by the x scale would give 3 / 0, which is infinity. The flattened axis must read 0,
    // and y still comes through as 4.
    const Vec3 local = flat.InverseTransformPoint({3, 4, 5});
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_FLOAT_EQ(local.y, 4.0f);
    Transform& child = GameObject::Create("child").GetTransform();
    child.SetLocalPosition({3, 4, 5});
    // No local x can bring the child to world x = 3 under a parent this flat, so the case asks
    // only for finite numbers, not for the world pose to be kept.
    child.SetParent(&flat, true);
    EXPECT_TRUE(IsFinite(child.LocalPosition()));
    EXPECT_TRUE(IsFinite(child.LocalScale()));
}

}  // namespace
}  // namespace eng::test
