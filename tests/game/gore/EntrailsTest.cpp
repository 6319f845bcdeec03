// Entrails on a built body with a real hub: how spills add loops and share the body limit, the
// fixed 90 Hz step, drawing the loops back in, keeping out of the trunk, the tube mesh, the drips,
// and entrails whose body is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/gore/Entrails.h"
#include "support/GoreScene.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

using test::StandingAvatar;

// The tests share one route: Hub() makes the gore hub and its gut material, Body() adds an avatar,
// and Spill() opens its belly. After that a test runs whole frames with Step() or drives the
// entrails directly through guts->Step() and Advance(), which leave the rest of the scene
// standing.
class EntrailsTest : public test::GoreTest {
protected:
    void Hub(const GoreConfig& g = {}) {
        // The material goes on after MakeHub, since that call is what gives the test its hub. A
        // spill returns null without a gut material, so a test that skipped this helper would get
        // no entrails.
        MakeHub(g);
        hub->gutMaterial = eng::Material::Create(eng::Shader::Find("Unlit"), "TestGut");
    }
    StandingAvatar& Body() {
        // Held by pointer, so a reference handed out earlier stays good when a later body makes
        // the vector grow.
        m_Bodies.push_back(std::make_unique<StandingAvatar>());
        return *m_Bodies.back();
    }
    static Entrails* Spill(const StandingAvatar& a, int loops, float length = 0.12f) {
        const eng::Transform& pelvis = a.view->bones[0]->GetTransform();
        // The opening lies 8 cm above and 12 cm in front of the pelvis, in the pelvis's own space.
        // It faces the pelvis's forward and runs along its right, which is why the pin test
        // measures spread along x.
        return Entrails::Spill(a.view->bones, AvatarConfig{}, pelvis.TransformPoint(eng::Vec3(0.0f, 0.08f, 0.12f)),
                               pelvis.Forward(), pelvis.Right(), length, loops);
    }
    // Owns the avatars for the whole test. A test that restarts the scene halfway has to clear
    // this itself, as TearDown and SetUp are called by hand there and the fixture object lives on.
    std::vector<std::unique_ptr<StandingAvatar>> m_Bodies;
};

TEST_F(EntrailsTest, ASecondSpillOnTheSameBodyAddsExactlyOneLoop) {
    Hub();
    StandingAvatar& a = Body();
    Entrails* guts = Spill(a, 3);
    ASSERT_NE(guts, nullptr);
    EXPECT_EQ(guts->Loops().size(), 3u);
    EXPECT_TRUE(Entrails::Has(a.view->bones));
    // The count asked for matters just for the first spill: five more are requested here, yet the
    // same entrails come back with 3 + 1 = 4 loops.
    EXPECT_EQ(Spill(a, 5), guts);
    EXPECT_EQ(guts->Loops().size(), 4u);
    EXPECT_EQ(guts->GetTransform().Parent(), &a.view->bones[0]->GetTransform()) << "they hang from the pelvis";
}

TEST_F(EntrailsTest, TheBodyLimitEvictsTheOldestAndZeroStillAllowsOne) {
    for (int limit : {2, 0}) {
        GoreConfig g;
        g.maxEntrailBodies = limit;
        Hub(g);
        // Limit 2 keeps two bodies and the loop below makes three. Limit 0 counts as one, so two
        // are made. In both cases exactly one has to go, the first.
        const int kept = std::max(1, limit);
        // Refs rather than raw pointers, because a Ref reads false once its entrails are
        // destroyed, and that is what the checks below ask.
        std::vector<eng::Ref<Entrails>> made;
        for (int i = 0; i <= kept; ++i) {
            made.emplace_back(Spill(Body(), 2));
            Step();
        }
        EXPECT_FALSE(made.front()) << "limit " << limit;
        for (size_t i = 1; i < made.size(); ++i) EXPECT_TRUE(made[i]) << "limit " << limit << ", body " << i;
        EXPECT_EQ(Entrails::Live().size(), static_cast<size_t>(kept));
        // The second limit needs a fresh scene and hub, or the entrails kept by the first would
        // count against it.
        TearDown();
        SetUp();
        m_Bodies.clear();
    }
}

TEST_F(EntrailsTest, NothingSpillsWithoutTheGutMaterialOrWithTheSwitchOff) {
    GoreConfig off;
    off.entrails = false;
    Hub(off);
    EXPECT_EQ(Spill(Body(), 2), nullptr);
    TearDown();
    SetUp();
    m_Bodies.clear();
    Hub();
    // Taken away again after Hub() set it, so the switch is on here and the missing material alone
    // stops the spill.
    hub->gutMaterial = nullptr;
    StandingAvatar& a = Body();
    EXPECT_EQ(Spill(a, 2), nullptr);
    EXPECT_FALSE(Entrails::Has(a.view->bones));
}

TEST_F(EntrailsTest, TheOpeningsLengthSetsHowFarApartTheLoopsArePinned) {
    Hub();
    // The half width h bounds how far a loop's middle may sit from the centre: 1 cm either way for
    // a 5 cm opening, 9 cm for one of 30 cm. The gap between a loop's two pins stays between 3 and
    // 6.5 cm for both.
    struct Case {
        float length, h;
    };
    for (const Case& c : {Case{0.05f, 0.01f}, Case{0.3f, 0.09f}}) {
        StandingAvatar& a = Body();
        Entrails* guts = Spill(a, 6, c.length);
        ASSERT_NE(guts, nullptr);
        // The point Spill() uses, left in pelvis space because the pins are kept in that space
        // too.
        const eng::Vec3 centre(0.0f, 0.08f, 0.12f);
        for (const Entrails::Loop& loop : guts->Loops()) {
            const eng::Vec3 mid = (loop.pinA + loop.pinB) * 0.5f;
            // Along the opening (the pelvis's x) the pins' middle stays within h of the centre.
            EXPECT_LE(std::abs(mid.x - centre.x), c.h + 1e-4f) << c.length;
            EXPECT_GE(eng::Length(loop.pinA - loop.pinB), 0.03f - 1e-4f);
            EXPECT_LE(eng::Length(loop.pinA - loop.pinB), 0.065f + 1e-4f);
        }
    }
}

TEST_F(EntrailsTest, ALongFrameRunsThreeStepsAndDrawnInLoopsComeBackToTheirPins) {
    Hub();
    StandingAvatar& a = Body();
    Entrails* guts = Spill(a, 2);
    ASSERT_NE(guts, nullptr);
    // A tenth of a second holds nine steps of 1/90 s, but one call runs three at most and the
    // clock moves by those three alone. The other six are dropped, not saved up: the next call,
    // with 1/90 s, runs a single step.
    EXPECT_EQ(guts->Advance(0.1f), 3);
    EXPECT_NEAR(guts->Clock(), 3.0f / 90.0f, 1e-5f);
    EXPECT_EQ(guts->Advance(1.0f / 90.0f), 1);
    // Fully out for a while, then drawn back in at 0.01 per step.
    for (int i = 0; i < 540; ++i) guts->Step();
    // SetOut changes the goal at once, while OutNow() follows it step by step. Fifty steps of 0.01
    // take it from 1 to 0.5, and the tolerance of 0.011 allows for one step more or less. The 400
    // after that are far more than the remaining 50 and show that it stops at zero.
    Entrails::SetOut(a.view->bones, 0.0f);
    EXPECT_EQ(guts->Out(), 0.0f);
    for (int i = 0; i < 50; ++i) guts->Step();
    EXPECT_NEAR(guts->OutNow(), 0.5f, 0.011f);
    for (int i = 0; i < 400; ++i) guts->Step();
    EXPECT_EQ(guts->OutNow(), 0.0f);
    const eng::Transform& pelvis = a.view->bones[0]->GetTransform();
    for (const Entrails::Loop& loop : guts->Loops()) {
        // Drawn in, a loop is no longer than its pins' gap and 3 cm of slack.
        float rope = 0.0f;
        // The rope's length is the sum of the gaps between neighbouring nodes. The check below
        // grants 2 cm on top of the 3 cm of slack.
        for (size_t j = 1; j < loop.p.size(); ++j) rope += eng::Length(loop.p[j] - loop.p[j - 1]);
        const float gap = eng::Length(pelvis.TransformPoint(loop.pinA) - pelvis.TransformPoint(loop.pinB));
        EXPECT_LT(rope, gap + 0.03f + 0.02f);
        EXPECT_NEAR(eng::Length(loop.p.front() - pelvis.TransformPoint(loop.pinA)), 0.0f, 1e-4f);
    }
}

TEST_F(EntrailsTest, TheTubeMeshHasAFixedSizePerLoopAndFollowsTheRopes) {
    Hub();
    StandingAvatar& a = Body();
    Entrails* guts = Spill(a, 2);
    ASSERT_NE(guts, nullptr);
    // The frames give the ropes time to move and the mesh time to be built from them before it is
    // read.
    Step(30);
    const auto* filter = guts->Object().GetComponent<eng::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    const eng::Mesh& mesh = *filter->GetMesh();
    EXPECT_EQ(mesh.VertexCount(), 2 * Entrails::k_VertsPerLoop);
    EXPECT_EQ(mesh.TriangleCount() * 3, 2 * Entrails::k_IndicesPerLoop);
    // Every ring lies about the rope within the tube's radius.
    const eng::Transform& t = guts->GetTransform();
    // Vertices are in the entrails' own space and rope nodes in world space, so the vertex is
    // transformed before the two are compared. Vertex 0 belongs to the ring about node 0 of the
    // first loop.
    const eng::Vec3 first = t.TransformPoint(mesh.Vertices()[0]);
    EXPECT_LT(eng::Length(first - guts->Loops()[0].p[0]), 0.02f);
}

TEST_F(EntrailsTest, RopesThatCameToRestOnAStillBodyGoWithItWhenItMoves) {
    Hub();
    StandingAvatar& a = Body();
    Entrails* guts = Spill(a, 2);
    ASSERT_NE(guts, nullptr);
    Step(static_cast<int>(10.0f / test::k_GoreStep));  // out, settled and hanging still
    const eng::Vec3 pin = guts->Loops()[0].p[0];
    // The middle node hangs furthest from both pins, so it shows whether the rope itself moved and
    // not just its ends.
    const eng::Vec3 low = guts->Loops()[0].p[Entrails::k_Nodes / 2];
    const eng::Vec3 shift(0.3f, 0.0f, 0.0f);
    // The root is moved, and the pelvis goes along as part of its body. A rope that stayed asleep
    // after settling would be left hanging 30 cm away.
    a.root->GetTransform().SetPosition(a.root->GetTransform().Position() + shift);
    Step();
    // The pin has to arrive within one frame, while the middle of the rope gets 3 s to swing and
    // settle before it is measured.
    EXPECT_LT(eng::Length(guts->Loops()[0].p[0] - (pin + shift)), 1e-4f) << "the pin went with the pelvis";
    Step(static_cast<int>(3.0f / test::k_GoreStep));
    EXPECT_LT(eng::Length(guts->Loops()[0].p[Entrails::k_Nodes / 2] - (low + shift)), 0.02f)
        << "the rope swung after it and hangs below it again";
    const eng::Mesh& mesh = *guts->Object().GetComponent<eng::MeshFilter>()->GetMesh();
    EXPECT_LT(eng::Length(guts->GetTransform().TransformPoint(mesh.Vertices()[0]) - guts->Loops()[0].p[0]), 0.02f)
        << "and the tube was built along it";
}

TEST_F(EntrailsTest, TheTrunkKeepsTheLoopsOutOnlyWhileTheBodyHasAChest) {
    Hub();
    struct Case {
        const char* name;
        bool chest;
    };
    for (const Case& c : {Case{"whole trunk", true}, Case{"no chest bone", false}}) {
        // A body made by hand, with the bones at x = z = 0 so that the spine is a vertical line.
        // Every other bone stays empty, which shows that a spill needs no more than a pelvis.
        BoneSet bones{};
        eng::GameObject& pelvis = eng::GameObject::Create("Pelvis");
        pelvis.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
        bones[static_cast<size_t>(Bone::Pelvis)] = &pelvis;
        if (c.chest) {
            eng::GameObject& chest = eng::GameObject::Create("Chest");
            chest.GetTransform().SetPosition({0.0f, 1.3f, 0.0f});
            bones[static_cast<size_t>(Bone::Chest)] = &chest;
        }
        // An opening 5 cm in front of the spine, well inside the trunk's 13 cm.
        Entrails* guts = Entrails::Spill(bones, AvatarConfig{}, {0.0f, 1.08f, 0.05f}, {0, 0, 1}, {1, 0, 0}, 0.12f, 3);
        ASSERT_NE(guts, nullptr) << c.name;
        for (int i = 0; i < 180; ++i) guts->Step();
        // The nearest any free node comes to the spine within the trunk's height.
        float nearest = 1.0f;
        for (const Entrails::Loop& loop : guts->Loops()) {
            // Two nodes at either end are left out: the pins sit at the opening, 5 cm from the
            // spine, and hold their neighbours inside the trunk whatever pushes the rest out.
            for (size_t j = 2; j + 2 < loop.p.size(); ++j) {
                const eng::Vec3 p = loop.p[j];
                if (p.y < 0.97f || p.y > 1.46f) continue;
                // With the spine on the y axis, the distance to it is the length of (x, z) alone.
                nearest = std::min(nearest, std::hypot(p.x, p.z));
            }
        }
        if (c.chest) {
            EXPECT_GE(nearest, GoreConfig{}.entrailRadius + 0.118f - 1e-4f) << c.name;
        } else {
            EXPECT_LT(nearest, 0.1f) << c.name;
        }
        // Destroyed by hand, with a frame to let it go, so the next case starts without these
        // entrails.
        eng::Scene::Destroy(guts->Object());
        Step();
    }
}

TEST_F(EntrailsTest, TheyDripInTheDarkBloodOfTheSettings) {
    GoreConfig g;
    g.venousColor = {0.21f, 0.004f, 0.01f, 0.97f};  // linear, as every colour of the settings
    Hub(g);
    StandingAvatar& a = Body();
    ASSERT_NE(Spill(a, 2), nullptr);
    Step(30);
    // Asserted first, since the loop below would pass without checking anything if no drop had
    // fallen.
    ASSERT_GT(Drops().ParticleCount(), 0);
    for (const eng::Particle& p : Drops().Particles()) {
        // Particle colours are sRGB and the settings linear, so red is converted and alpha
        // compared as it is. Half a step of an 8-bit channel covers the rounding.
        EXPECT_NEAR(p.startColor.r, eng::LinearToSrgb(g.venousColor.x), 0.5f / 255.0f);
        EXPECT_NEAR(p.startColor.a, g.venousColor.w, 0.5f / 255.0f);
    }
}

TEST_F(EntrailsTest, EntrailsWhosePelvisIsDestroyedRemoveThemselvesTheNextFrame) {
    Hub();
    StandingAvatar& a = Body();
    // A Ref, because the entrails are destroyed during the test and a plain pointer could not be
    // asked about afterwards.
    eng::Ref<Entrails> guts(Spill(a, 2));
    ASSERT_TRUE(guts);
    // Moved off the pelvis first, so only the lost bone can end them.
    guts->GetTransform().SetParent(nullptr);
    eng::Scene::Destroy(*a.view->bones[0].Get());
    // One frame for the bone to go and one for the entrails to find it missing and remove
    // themselves.
    Step(2);
    EXPECT_FALSE(guts);
    EXPECT_FALSE(Entrails::Has(a.view->bones));
}

TEST_F(EntrailsTest, EntrailsForgottenWithTheSceneLeaveTheLiveList) {
    Hub();
    ASSERT_NE(Spill(Body(), 2), nullptr);
    // Everything dropped without its callbacks, as between test cases: the next spill must not meet them.
    eng::ResetProcessState();
    EXPECT_TRUE(Entrails::Live().empty());
    // SetUp runs without a TearDown before it, as the reset has already dropped what the first hub
    // and spill left.
    SetUp();
    Hub();
    ASSERT_NE(Spill(Body(), 2), nullptr);
    // An entry left over from before the reset would make this two.
    EXPECT_EQ(Entrails::Live().size(), 1u);
}

}  // namespace
}  // namespace qm
