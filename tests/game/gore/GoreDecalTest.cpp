/*
 * Lays blood decals through the gore hub and reads them back from its list of pools, checking
 * shape, size, alpha and lifetime. A test makes its hub first, then any colliders the blood should
 * meet, and then runs frames of 1/90 s, so Step(90) is one second. Most of the blood is laid by
 * direct calls, which need no budget. Blood that comes from landing drops spends one, and it
 * starts at zero, so those tests call FillBudget() first. The last fixture follows that whole
 * path, from a falling particle to the decal on the floor.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/gore/GoreFX.h"
#include "support/GoreScene.h"

namespace qm::test {
namespace {

constexpr eng::Vec3 k_Up{0.0f, 1.0f, 0.0f};

// The tests lay blood both through the hub that MakeHub returns and through static GoreFX calls.
// Both work on the same hub, so the results of either appear in fx.Pools().
class GoreDecalTest : public GoreTest {
protected:
    // Reads the alpha handed to the renderer for this one decal, so a fade that was worked out but
    // not passed on would show up here.
    static float AlphaOf(const BloodPool& q) { return q.r.Get()->RendererBlock().GetColor("_BaseColor").a; }
    static eng::Vec3 At(const BloodPool& q) { return q.t.Get()->GetTransform().Position(); }
    // A wall facing -x at x = 1, from the floor up to 3 m.
    eng::GameObject& Wall() {
        eng::GameObject& wall = eng::GameObject::Create("Wall");
        wall.SetLayer(Layers::Default);
        // The box is 0.5 m thick, so its near face lies at 1.25 - 0.25 = 1, and its 3 m of height
        // about 1.5 reach down to the floor.
        wall.GetTransform().SetPosition({1.25f, 1.5f, 0.0f});
        wall.AddComponent<eng::BoxCollider>().SetSize({0.5f, 3.0f, 4.0f});
        return wall;
    }
};

TEST_F(GoreDecalTest, DecalsFillTheirAtlasCellAndFloatAboveTheSurface) {
    GoreFX& fx = MakeHub();
    // A shape owns a run of atlas cells, beginning at first. The scale is the part of a cell its
    // blot fills, so the quad is made larger to give the blot the size asked for: a pool of 0.1
    // needs a quad of 0.1 / 0.6 = 0.167.
    struct Case {
        BloodShape shape;
        int first, cells;
        float scale;
    };
    const Case cases[] = {{BloodShape::Pool, 0, 4, 0.6f},
                          {BloodShape::Splat, 4, 4, 0.3f},
                          {BloodShape::Streak, 8, 4, 0.3f},
                          {BloodShape::Spray, 12, 2, 0.55f},
                          {BloodShape::Drip, 14, 2, 1.0f}};
    for (const Case& c : cases) {
        // The cell and the lift vary from decal to decal, so several are laid to try the ends of
        // their ranges.
        for (int i = 0; i < 12; ++i) {
            const BloodPool q = fx.Decal(&fx.GetTransform(), {0, 0, 0}, k_Up, 0.1f, 1.0f, c.shape, std::nullopt, 1.5f);
            // Turns the cell's corner back into its number. Cells count from the top row while v
            // counts from the bottom, hence 3 minus the row. A corner at (0.5, 0.25) is column 2,
            // row 1 from the bottom, so 2 + 4 x (3 - 1) = 10, one of the streaks.
            const int index = static_cast<int>(std::lround(q.cell.x / 0.25f)) +
                              4 * (3 - static_cast<int>(std::lround(q.cell.y / 0.25f)));
            EXPECT_GE(index, c.first);
            EXPECT_LT(index, c.first + c.cells);
            EXPECT_FLOAT_EQ(q.cell.z, 0.25f);
            EXPECT_FLOAT_EQ(q.size, 0.1f / c.scale);
            const eng::Vec3 scale = q.t.Get()->GetTransform().LocalScale();
            // Stretch lengthens the quad along its own up and leaves the width alone.
            EXPECT_FLOAT_EQ(scale.y, scale.x * 1.5f);
            const float lift = At(q).y;
            EXPECT_GE(lift, 0.0015f - 1e-6f);
            EXPECT_LE(lift, 0.003f + 1e-6f);
            // The quad looks into the surface.
            EXPECT_NEAR(q.t.Get()->GetTransform().Forward().y, -1.0f, 1e-5f);
            EXPECT_EQ(q.round, c.shape == BloodShape::Pool);
        }
    }
}

TEST_F(GoreDecalTest, FloorDecalsAreCappedOldestFirst) {
    GoreFX& fx = MakeHub();  // maxPools 400
    // One short of the limit. Splats a centimetre apart stay separate decals, or the count below
    // would come out lower.
    for (int i = 0; i < 399; ++i) fx.AddSplat({0.01f * i, 0, 0}, k_Up, {}, 1.0f);
    // Kept as a Ref to the first decal's object, because after the eviction front() is a different
    // decal.
    const eng::Ref<eng::GameObject> oldest = fx.Pools().front().t;
    EXPECT_EQ(fx.Pools().size(), 399u);
    fx.AddSplat({5, 0, 0}, k_Up, {}, 1.0f);
    EXPECT_FALSE(oldest.Get()->IsDestroying());
    fx.AddSplat({6, 0, 0}, k_Up, {}, 1.0f);  // the 401st lays after evicting the first
    // No frame has run since the eviction, so the object is still there and merely marked for
    // destruction.
    EXPECT_TRUE(oldest.Get()->IsDestroying());
    EXPECT_EQ(fx.Pools().size(), 400u);
}

TEST_F(GoreDecalTest, ALimitOfZeroKeepsOnlyTheNewest) {
    GoreConfig gore;
    gore.maxPools = 0;
    GoreFX& fx = MakeHub(gore);
    fx.AddSplat({0, 0, 0}, k_Up, {}, 1.0f);
    fx.AddPool({1, 0, 0}, k_Up);
    // The limit is treated as one: the pool pushes out the splat laid just before it.
    EXPECT_EQ(fx.Pools().size(), 1u);
}

TEST_F(GoreDecalTest, SlidingDropsStreakAndSlowOnesPool) {
    GoreFX& fx = MakeHub();
    // Speed 3 along the floor at 2 m/s: a streak stretched 1 + 0.14 x 2.
    fx.AddSplat({0, 0, 0}, k_Up, {2.0f, 0.0f, 0.0f}, 3.0f);
    ASSERT_EQ(fx.Pools().size(), 1u);
    EXPECT_FLOAT_EQ(fx.Pools()[0].stretch, 1.28f);
    // The streak runs along the slide.
    EXPECT_NEAR(fx.Pools()[0].t.Get()->GetTransform().Up().x, 1.0f, 1e-5f);
    EXPECT_FALSE(fx.Pools()[0].round);

    fx.AddPool({3, 0, 0}, k_Up);
    ASSERT_EQ(fx.Pools().size(), 2u);
    EXPECT_TRUE(fx.Pools()[1].round);
    // life.y is the time a decal takes to spread, here half a second. A death pool puts its far
    // longer spread time in the same place.
    EXPECT_FLOAT_EQ(fx.Pools()[1].life.y, 0.5f);
}

TEST_F(GoreDecalTest, ImpactsSpendTheBudget) {
    GoreFX& fx = MakeHub();
    EXPECT_EQ(fx.PoolBudget(), 0.0f);  // nothing is laid in the hub's first moments
    FillBudget();
    EXPECT_FLOAT_EQ(fx.PoolBudget(), GoreFX::k_BudgetMax);
    // More impacts than a full budget pays for. Forty are laid and use it up, and the other sixty
    // leave nothing.
    std::vector<eng::ParticleCollisionEvent> events(100);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i].intersection = {0.5f * static_cast<float>(i), 0.0f, 0.0f};  // apart: no merging
        events[i].normal = k_Up;
        // Straight down, with no slide along the floor that would stretch the marks.
        events[i].velocity = {0.0f, -1.0f, 0.0f};
    }
    fx.HandleImpacts(events);
    EXPECT_EQ(fx.Pools().size(), 40u);
    EXPECT_LE(fx.PoolBudget(), 0.0f);
}

TEST_F(GoreDecalTest, DropsFeedRoundPoolsButNeverPrintsOrDeathPools) {
    GoreFX& fx = MakeHub();
    fx.AddPool({0, 0, 0}, k_Up);
    ASSERT_EQ(fx.Pools().size(), 1u);
    const float size = fx.Pools()[0].size;
    // The merging radius is about 0.245 of the pool's size, so a tenth of it counts as the same
    // pool. Feeding raises the target by 0.012 and leaves growing to the frames that follow, so
    // the size itself has not changed yet.
    fx.AddPool({0.1f * size, 0, 0}, k_Up);  // well inside sqrt(0.06) x size
    ASSERT_EQ(fx.Pools().size(), 1u);
    EXPECT_FLOAT_EQ(fx.Pools()[0].target, size + 0.012f);

    GoreFX::Footprint({2, 0, 0}, k_Up, {0, 0, 1}, true, 0.8f);
    ASSERT_EQ(fx.Pools().size(), 2u);
    // The print holds a 1, then -1 for the side given as true, then the strength. The fourth value
    // is compared with itself and so left open.
    EXPECT_EQ(fx.Pools()[1].print, eng::Vec4(1.0f, -1.0f, 0.8f, fx.Pools()[1].print.w));
    // Even a weak print starts from 0.35 of the blood's alpha, and its strength adds up to 0.65
    // more: 0.8 gives 0.87.
    EXPECT_NEAR(AlphaOf(fx.Pools()[1]), (0.35f + 0.65f * 0.8f) * GoreConfig{}.bloodColor.w, 1e-5f);
    // On the very spot of the print, yet it is laid as a decal of its own. Feeding the print would
    // have kept the count at two.
    fx.AddPool({2, 0, 0}, k_Up);
    EXPECT_EQ(fx.Pools().size(), 3u);

    eng::GameObject& pelvis = eng::GameObject::Create("Pelvis");
    pelvis.GetTransform().SetPosition({5, 0.3f, 0});
    // A death pool may have no owner. The pelvis hangs 0.3 m up at x = 5, and the pool laid at (5,
    // 0, 0) next must not merge into the one beneath it.
    GoreFX::DeathPool(nullptr, pelvis.GetTransform(), 1.0f);
    ASSERT_EQ(fx.Pools().size(), 4u);
    fx.AddPool({5, 0, 0}, k_Up);
    EXPECT_EQ(fx.Pools().size(), 5u);
    GoreFX::Footprint({2, 0, 0}, k_Up, {0, 0, 1}, false, 0.02f);  // too faint to print
    EXPECT_EQ(fx.Pools().size(), 5u);
}

TEST_F(GoreDecalTest, AFadingPoolThatIsFedGetsItsColourBack) {
    GoreConfig gore;
    gore.poolLifetime = 12.0f;  // fades from 2 s to 12 s
    GoreFX& fx = MakeHub(gore);
    fx.AddPool({0, 0, 0}, k_Up);
    // Seven seconds is halfway through the fade from 2 s to 12 s, so about half the alpha is left,
    // under the 0.6 checked below.
    Step(90 * 7);
    const BloodPool& q = fx.Pools().front();
    const float faded = AlphaOf(q);
    EXPECT_LT(faded, 0.6f * gore.bloodColor.w);
    fx.AddPool({0, 0, 0}, k_Up);
    ASSERT_EQ(fx.Pools().size(), 1u);
    EXPECT_FLOAT_EQ(AlphaOf(fx.Pools().front()), gore.bloodColor.w);
    // And it lives a whole lifetime again from the feeding.
    Step(90 * 6);
    // Thirteen seconds after it was laid, past its first lifetime, but six after the feeding. The
    // next seven seconds bring it to thirteen since the feeding, and then it has to be gone.
    EXPECT_EQ(fx.Pools().size(), 1u);
    Step(90 * 7);
    EXPECT_TRUE(fx.Pools().empty());
}

TEST_F(GoreDecalTest, FaintPrintsAndSmearsFadeFromTheirOwnAlphaNeverBrighter) {
    GoreConfig gore;
    gore.poolLifetime = 12.0f;  // fades from 2 s to 12 s
    GoreFX& fx = MakeHub(gore);
    // A strength of 0.2 gives 0.35 + 0.65 x 0.2 = 0.48 of full alpha. A fade reckoned from the
    // full colour would make such a print jump brighter as soon as it began.
    GoreFX::Footprint({0, 0, 0}, k_Up, {0, 0, 1}, true, 0.2f);
    GoreFX::Smear({2, 0.05f, 0}, {1, 0, 0}, 0.1f);
    ASSERT_EQ(fx.Pools().size(), 2u);
    const float laid[2] = {AlphaOf(fx.Pools()[0]), AlphaOf(fx.Pools()[1])};
    EXPECT_LT(laid[0], 0.5f * gore.bloodColor.w);
    float last[2] = {laid[0], laid[1]};
    for (int frame = 0; frame < 90 * 11; ++frame) {
        Step();
        // Once a decal is removed the indices no longer match the remembered alphas, so the
        // comparison ends there.
        if (fx.Pools().size() != 2u) break;
        for (int i = 0; i < 2; ++i) {
            const float now = AlphaOf(fx.Pools()[static_cast<size_t>(i)]);
            // Compared with the frame before and not with the first one, so a brief brightening in
            // the middle of the fade is caught too.
            ASSERT_LE(now, last[i] + 1e-6f) << "decal " << i << " at frame " << frame;
            last[i] = now;
        }
    }
    EXPECT_LT(last[0], 0.5f * laid[0]) << "and it did fade";
}

TEST_F(GoreDecalTest, PoolsGrowTowardTheirTarget) {
    GoreFX& fx = MakeHub();
    fx.AddPool({0, 0, 0}, k_Up);
    const float size = fx.Pools()[0].size;
    // Five feedings of 0.012 raise the target by 0.06. At 0.05 a second the pool has gained 0.05
    // after the first second, and in the next it stops at 0.06 instead of running on to 0.10.
    for (int i = 0; i < 5; ++i) fx.AddPool({0, 0, 0}, k_Up);
    Step(90);  // 0.05 a second: enough for all of 0.06
    EXPECT_NEAR(fx.Pools()[0].size, size + 0.05f, 1e-3f);
    Step(90);
    EXPECT_FLOAT_EQ(fx.Pools()[0].size, size + 0.06f);
    EXPECT_FLOAT_EQ(fx.Pools()[0].t.Get()->GetTransform().LocalScale().x, size + 0.06f);
}

TEST_F(GoreDecalTest, SplatsOnWallsDripAndOnFloorsNever) {
    GoreConfig gore;
    // A chance of one makes the drip certain, so a single splat on each surface settles the
    // matter.
    gore.wallDripChance = 1.0f;
    GoreFX& fx = MakeHub(gore);
    Wall();
    Step();
    fx.AddSplat({0, 0.002f, 0}, k_Up, {}, 3.0f);
    EXPECT_EQ(fx.Pools().size(), 1u);
    const eng::Vec3 onWall{1.0f, 2.0f, 0.0f};
    fx.AddSplat(onWall, {-1, 0, 0}, {}, 3.0f);
    // The floor splat, the wall splat and the drip, in the order they were laid, which makes index
    // 2 the drip.
    ASSERT_EQ(fx.Pools().size(), 3u);
    const BloodPool& drip = fx.Pools()[2];
    // A run down the wall, its centre below the splat, its length along the quad's up.
    EXPECT_LT(At(drip).y, onWall.y);
    EXPECT_NEAR(drip.t.Get()->GetTransform().Up().y, 1.0f, 1e-4f);
    EXPECT_GT(drip.life.y, 0.0f);
}

TEST_F(GoreDecalTest, DripsStopAtLedges) {
    GoreFX& fx = MakeHub();
    Wall();
    // A ledge sticking out of the wall 4 cm below the splat.
    eng::GameObject& ledge = eng::GameObject::Create("Ledge");
    // The ledge is 2 cm thick, so its top is at 1.95 + 0.01 = 1.96, and it reaches from x = 0.8 to
    // the wall's face at 1. A drip from 2.0 cannot slip past behind it.
    ledge.GetTransform().SetPosition({0.9f, 1.95f, 0.0f});
    ledge.AddComponent<eng::BoxCollider>().SetSize({0.2f, 0.02f, 4.0f});
    Step();
    fx.AddDrip({1.0f, 2.0f, 0.0f}, {-1, 0, 0});
    EXPECT_TRUE(fx.Pools().empty());  // 0.04 - 0.02 of room, under the least drip
    // Starts below the ledge, with 1.5 m of bare wall down to the floor.
    fx.AddDrip({1.0f, 1.5f, 0.0f}, {-1, 0, 0});
    EXPECT_EQ(fx.Pools().size(), 1u);
    fx.AddDrip({0.0f, 0.001f, 0.0f}, k_Up);  // flat ground does not run
    EXPECT_EQ(fx.Pools().size(), 1u);
}

TEST_F(GoreDecalTest, SplashLaysOnTheFloorBelow) {
    GoreFX& fx = MakeHub();
    Step();
    GoreFX::Splash({0, 1.2f, 0}, 0.2f);
    ASSERT_EQ(fx.Pools().size(), 6u);  // the splat and five scattered ones on open floor
    // The highest lift is 3 mm, so anything above 4 mm was not laid on the floor.
    for (const BloodPool& q : fx.Pools()) EXPECT_LT(At(q).y, 0.004f);
    GoreFX::Splash({0, 3.0f, 0}, 0.2f);  // the floor is out of reach
    EXPECT_EQ(fx.Pools().size(), 6u);
    GoreFX::Smear({0, 0.3f, 0}, {1, 0, 0}, 0.1f);
    ASSERT_EQ(fx.Pools().size(), 7u);
    // A smear has a set stretch of 1.7 and nine tenths of the blood's alpha, and from 0.3 m up it
    // still finds the floor.
    EXPECT_FLOAT_EQ(fx.Pools().back().stretch, 1.7f);
    EXPECT_NEAR(AlphaOf(fx.Pools().back()), 0.9f * GoreConfig{}.bloodColor.w, 1e-5f);
}

TEST_F(GoreDecalTest, BloodUnderfootIsFreshNearAndLevel) {
    GoreFX& fx = MakeHub();
    fx.AddPool({0, 0, 0}, k_Up);
    EXPECT_GT(GoreFX::BloodAt({0.0f, 0.0f, 0.0f}, 0.05f), 0.0f);
    EXPECT_EQ(GoreFX::BloodAt({0.0f, 0.3f, 0.0f}, 0.05f), 0.0f);  // too far above
    EXPECT_EQ(GoreFX::BloodAt({2.0f, 0.0f, 0.0f}, 0.05f), 0.0f);  // too far aside
    GoreFX::Footprint({4, 0, 0}, k_Up, {0, 0, 1}, true, 1.0f);
    EXPECT_EQ(GoreFX::BloodAt({4.0f, 0.0f, 0.0f}, 0.05f), 0.0f);  // prints do not count

    // Older than the drying delay plus 0.6 of the drying time (67 s) it has dried.
    GoreConfig gore = *GoreFX::Config();
    const double limit = gore.bloodDryDelay + 0.6 * gore.bloodDryTime;
    while (eng::Time::Now() < limit - 1.0) Step(90);
    // The loop runs whole seconds and ends less than one second before the limit, so the pool
    // still counts as wet. Two seconds more are certain to pass the limit.
    EXPECT_GT(GoreFX::BloodAt({0.0f, 0.0f, 0.0f}, 0.05f), 0.0f);
    Step(180);
    EXPECT_EQ(GoreFX::BloodAt({0.0f, 0.0f, 0.0f}, 0.05f), 0.0f);
}

TEST_F(GoreDecalTest, ADeathPoolLivesFromTheEndOfItsSpread) {
    GoreConfig gore;
    gore.poolLifetime = 12.0f;
    gore.deathPoolSpreadTime = 5.0f;
    GoreFX& fx = MakeHub(gore);
    eng::GameObject& pelvis = eng::GameObject::Create("Pelvis");
    pelvis.GetTransform().SetPosition({0, 0.2f, 0});
    Step();
    GoreFX::DeathPool(nullptr, pelvis.GetTransform(), 0.5f);
    ASSERT_EQ(fx.Pools().size(), 1u);
    EXPECT_FLOAT_EQ(fx.Pools()[0].life.y, 5.0f);
    // Comes to 1.25 for a size of 0.5. The 0.6 is the part of its cell a pool fills, as in the
    // atlas test.
    EXPECT_FLOAT_EQ(fx.Pools()[0].size, 0.5f * 1.5f / 0.6f);
    // The pool spreads for 5 s and then lives 12 s, 17 in all. It is still there after 13 s and
    // gone after 18.
    Step(90 * 13);  // past the lifetime counted from laying, not from the spread's end
    EXPECT_EQ(fx.Pools().size(), 1u);
    Step(90 * 5);
    EXPECT_TRUE(fx.Pools().empty());
}

// Each pool draws its shape, drying delay and noise from the gore stream; a process reset starts the
// stream again, so a test case lays the same blood whatever ran before it.
TEST_F(GoreDecalTest, AfterAResetThePoolsDrawWhatTheyDrewFirst) {
    // Each call makes a hub of its own and lays one pool, so the five calls after the first move
    // the random stream on. The three values returned are all drawn from it, and the same draws
    // give exactly the same floats, so they are compared without a tolerance.
    const auto lay = [this] {
        GoreFX& fx = MakeHub();
        const BloodPool q = fx.Decal(&fx.GetTransform(), {0, 0, 0}, k_Up, 0.3f, 1.0f, BloodShape::Pool, std::nullopt);
        return std::array<float, 3>{q.cell.x, q.cell.w, q.life.z};
    };
    const std::array<float, 3> first = lay();
    for (int i = 0; i < 5; ++i) lay();
    TearDown();  // as between two test cases
    SetUp();
    EXPECT_EQ(lay(), first);
}

TEST_F(GoreDecalTest, StainsFollowTheirBoneAndTheirOwner) {
    GoreFX& fx = MakeHub();
    eng::GameObject& body = eng::GameObject::Create("Body");
    eng::GameObject& bone = eng::GameObject::Create("Bone", &body.GetTransform());
    // The owner and the bone are given separately: the decal hangs under the bone and moves with
    // it, while counting and clearing go by the owner.
    GoreFX::Stain(&body, &bone.GetTransform(), {0, 1, 0}, {0, 0, 1}, 0.03f);
    EXPECT_EQ(GoreFX::StainCount(&body), 1);
    EXPECT_TRUE(fx.Pools().empty());  // not a floor decal
    EXPECT_EQ(bone.GetTransform().ChildCount(), 1);
    // Without a bone there is nothing to hang the stain on, so none is laid and the owner's count
    // stays at one.
    GoreFX::Stain(&body, nullptr, {0, 1, 0}, {0, 0, 1}, 0.03f);
    EXPECT_EQ(GoreFX::StainCount(&body), 1);
    GoreFX::ClearOwner(&body);
    EXPECT_EQ(GoreFX::StainCount(&body), 0);
}

TEST_F(GoreDecalTest, ClearFloorRemovesDecalsAndGibs) {
    GoreFX& fx = MakeHub();
    fx.AddPool({0, 0, 0}, k_Up);
    GoreFX::Gibs(nullptr, {0, 1, 0}, k_Up, {}, GibMix{2, 1, 0, 0}, eng::Color::White());
    // Two of the first kind and one of the second make three gibs, which no owner needs to claim.
    EXPECT_EQ(GoreFX::GibCount(), 3);
    GoreFX::ClearFloor();
    EXPECT_TRUE(fx.Pools().empty());
    EXPECT_EQ(GoreFX::GibCount(), 0);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

class GoreImpactTest : public GoreTest {};

TEST_F(GoreImpactTest, FallingDropsLayBloodWhereTheyLand) {
    GoreFX& fx = MakeHub();
    // Landing drops pay from the budget, which is zero in a new hub. Without this they would die
    // on the floor and leave no mark.
    FillBudget();
    // A slow drop pools; a fast one sliding along the floor streaks.
    GoreFX::Drop({0.0f, 0.1f, 0.0f}, eng::Vec3(0.0f), 0.008f, 2.0f);  // lands at 1.4 m/s
    // Thrown along x while falling, it lands after about 0.28 s some 1.1 m further on, near x =
    // 4.1, hence the check that the streak lies beyond 3.
    GoreFX::Drop({3.0f, 1.2f, 0.0f}, {4.0f, -3.0f, 0.0f}, 0.008f, 2.0f);
    // Two thirds of a second, more than twice what the slower of the two landings takes.
    Step(60);
    EXPECT_EQ(Drops().ParticleCount(), 0);  // both died on landing
    ASSERT_EQ(fx.Pools().size(), 2u);
    int pools = 0;
    int streaks = 0;
    for (const BloodPool& q : fx.Pools()) {
        const eng::Vec3 at = q.t.Get()->GetTransform().Position();
        EXPECT_NEAR(at.y, 0.0f, 0.01f);
        // Told apart by shape and not by place in the list, so the test does not depend on which
        // drop lands first.
        if (q.round) {
            ++pools;
            EXPECT_NEAR(at.x, 0.0f, 0.01f);
        } else {
            ++streaks;
            EXPECT_GT(at.x, 3.0f);
            EXPECT_GT(q.stretch, 1.0f);
        }
    }
    EXPECT_EQ(pools, 1);
    EXPECT_EQ(streaks, 1);
}

}  // namespace
}  // namespace qm::test
