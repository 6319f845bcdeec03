// Corpses made from a built avatar on a real physics floor: the ragdoll's bodies, joints and
// masses, what dismemberment and a cut trunk leave out, the live pool and its limit, coming to
// rest, sinking at the end of the lifetime, the streams and entrails it takes over, strikes, and a
// hundred deaths in a row.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/core/Layers.h"
#include "game/gore/BloodStream.h"
#include "game/gore/Corpse.h"
#include "game/gore/Entrails.h"
#include "game/net/records/PlayerLifeState.h"
#include "support/GoreScene.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

using test::StandingAvatar;

// Turns standing avatars into corpses and checks the ragdolls, mostly by stepping a real physics
// scene. Each test on this fixture calls MakeHub first, with its own GoreConfig where limits or
// timing matter, then builds an avatar and passes it to Make, which hands it to Corpse::Create.
// The fixture owns the avatars, while corpses are held as plain pointers or, where they may be
// destroyed during the test, as eng::Ref, which then turns false. Time passes only through Step,
// so waits are written as seconds divided by k_GoreStep.
class CorpseTest : public test::GoreTest {
protected:
    // A procedural body standing on the floor, built.
    StandingAvatar& Avatar() {
        // Held through unique_ptr so that the returned reference survives growth of the vector; it
        // ends when m_Avatars is cleared.
        m_Avatars.push_back(std::make_unique<StandingAvatar>());
        StandingAvatar& a = *m_Avatars.back();
        // Materials are in place before Build, and leather simply shares the skin material.
        test::GiveMaterials(*a.body);
        a.body->leather = a.body->skin;
        a.body->Build(AvatarConfig{});
        a.view->mannequin = *a.body;
        return a;
    }

    // With the defaults nothing is severed and the trunk is whole. The avatar is not used up: one
    // can be turned into any number of corpses, as the hundred deaths below do.
    Corpse* Make(StandingAvatar& a, const DismemberState& cuts = {}, std::optional<TorsoCut> trunk = std::nullopt,
                 FatalWound wound = {}) {
        return Corpse::Create(a.view, *a.root, wound, cuts, eng::Color::White(), trunk);
    }

    static int JointCount(const Corpse& c) {
        return static_cast<int>(c.Object().GetComponentsInChildren<eng::Joint>(true).size());
    }

    // Linear speed only, so a part spinning on the spot counts as still. Every reference is
    // followed without a check, so the corpse must still exist.
    static float FastestPart(const Corpse& c) {
        float fastest = 0.0f;
        for (const eng::Ref<eng::Rigidbody>& rb : c.Bodies()) fastest = std::max(fastest, eng::Length(rb->Velocity()));
        return fastest;
    }

    std::vector<std::unique_ptr<StandingAvatar>> m_Avatars;
};

TEST_F(CorpseTest, AWholeCorpseHasSixteenBodiesFifteenJointsAndTheLayoutsMasses) {
    MakeHub();
    StandingAvatar& a = Avatar();
    Corpse* corpse = Make(a);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->Bodies().size(), 16u);
    EXPECT_EQ(corpse->Colliders().size(), 16u);
    // The joints form a tree: each body except the root hangs from one other, which gives one
    // joint fewer than bodies.
    EXPECT_EQ(JointCount(*corpse), 15);
    float total = 0.0f;
    for (const CorpseBoneLayout& row : Corpse::s_Layout) {
        const eng::Rigidbody* rb = corpse->BodyOf(row.bone);
        ASSERT_NE(rb, nullptr) << static_cast<int>(row.bone);
        EXPECT_NEAR(rb->Mass(), 70.0f * row.share, 1e-4f);
        EXPECT_EQ(rb->Object().Layer(), Layers::Gib);
        total += rb->Mass();
    }
    // The layout's shares add up to 0.966, so 70 kg becomes 67.62 kg rather than the full weight.
    EXPECT_NEAR(total, 67.62f, 1e-3f);
    EXPECT_NEAR(corpse->BodyOf(Bone::HandL)->Mass(), 0.56f, 1e-5f);
    // Count is no bone, and asking for it gives null like any bone without a body.
    EXPECT_EQ(corpse->BodyOf(Bone::Count), nullptr);
    // The corpse's own parts never push each other apart.
    const auto& colliders = corpse->Colliders();
    EXPECT_TRUE(eng::Physics::IsIgnoringCollision(*colliders.front().Get(), *colliders.back().Get()));
}

TEST(CorpseMassTest, LightCorpsesAreWorkedFromTenKilogramsAndNoPartIsLighterThanThreeHundredGrams) {
    struct Case {
        float corpseMass, share, want;
    };
    // Two floors apply in turn. A 5 kg corpse is raised to 10 kg, so a share of 0.25 gives 2.5 kg;
    // a share of 0.008 then gives 0.08 kg, which the second floor lifts to 0.3 kg. A mass of zero
    // works the same way: 10 × 0.15 = 1.5 kg.
    for (const Case& c : {Case{70.0f, 0.008f, 0.56f}, Case{5.0f, 0.25f, 2.5f}, Case{5.0f, 0.008f, 0.3f},
                          Case{70.0f, 0.0f, 0.3f}, Case{0.0f, 0.15f, 1.5f}}) {
        EXPECT_NEAR(Corpse::BodyMass(c.corpseMass, c.share), c.want, 1e-5f) << c.corpseMass << " x " << c.share;
    }
}

TEST_F(CorpseTest, ASeveredForearmLeavesNoHandAndAShortenedStump) {
    MakeHub();
    StandingAvatar& a = Avatar();
    DismemberState cuts;
    // The cut lies 0.4 of the way along the forearm, so the near part stays as a stump and the
    // hand beyond it goes.
    ASSERT_TRUE(cuts.ApplyCut(Bone::ForearmL, 0.4f, eng::Vec3(0.0f, 1.0f, 0.0f), false));
    Corpse* corpse = Make(a, cuts);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->BodyOf(Bone::HandL), nullptr);
    // Only the hand's body and the joint that held it are missing; the stump keeps its own.
    EXPECT_EQ(corpse->Bodies().size(), 15u);
    EXPECT_EQ(JointCount(*corpse), 14);
    const auto* stump = corpse->BodyOf(Bone::ForearmL)->Object().GetComponent<eng::CapsuleCollider>();
    const auto* whole = corpse->BodyOf(Bone::ForearmR)->Object().GetComponent<eng::CapsuleCollider>();
    ASSERT_NE(stump, nullptr);
    ASSERT_NE(whole, nullptr);
    const float length = AvatarConfig{}.BoneLength(Bone::ForearmL);
    // A capsule starts at the bone's origin and runs along y, so its centre is half its length:
    // 0.2 of the bone for the stump against 0.5 for the whole forearm on the other side.
    EXPECT_NEAR(stump->Center().y, 0.4f * length / 2.0f, 0.01f * length);
    EXPECT_NEAR(whole->Center().y, length / 2.0f, 1e-5f);
}

TEST_F(CorpseTest, ACutTrunkHasNoWaistJointAndItsBoxesEndAtTheCutAtLeastSixCentimetresLong) {
    MakeHub();
    StandingAvatar& a = Avatar();
    // A cut 2 cm above the bottom of the pelvis box: that box is widened to 6 cm about its middle.
    Corpse* corpse = Make(a, {}, TorsoCut{Bone::Pelvis, -0.07f});
    ASSERT_NE(corpse, nullptr);
    EXPECT_TRUE(corpse->Bisected());
    // The waist joint sits on the chest, so a cut trunk shows as a chest without a joint; the
    // other fourteen stay.
    EXPECT_EQ(corpse->BodyOf(Bone::Chest)->Object().GetComponent<eng::Joint>(), nullptr);
    EXPECT_EQ(JointCount(*corpse), 14);
    const auto* pelvis = corpse->BodyOf(Bone::Pelvis)->Object().GetComponent<eng::BoxCollider>();
    ASSERT_NE(pelvis, nullptr);
    // The box would run from -0.09 to -0.07, only 2 cm. Widened about its middle at -0.08, it runs
    // from -0.11 to -0.05, past the cut.
    EXPECT_NEAR(pelvis->Size().y, 0.06f, 1e-5f);
    EXPECT_NEAR(pelvis->Center().y, -0.08f, 1e-5f);
    const auto* chest = corpse->BodyOf(Bone::Chest)->Object().GetComponent<eng::BoxCollider>();
    ASSERT_NE(chest, nullptr);
    // The chest box runs from the cut, carried into the chest's space, up to 0.215 m.
    const eng::Transform& pt = corpse->bones[0]->GetTransform();
    const eng::Transform& ct = corpse->bones[1]->GetTransform();
    // The cut is given in pelvis space, so it passes through world space to be compared with the
    // chest's box.
    const float cutInChest = ct.InverseTransformPoint(pt.TransformPoint(eng::Vec3(0.0f, -0.07f, 0.0f))).y;
    // Centre less half the height is the lower end. The expected value is capped at 0.155 m, which
    // leaves 6 cm below the fixed top.
    EXPECT_NEAR(chest->Center().y - chest->Size().y / 2.0f, std::min(cutInChest, 0.215f - 0.06f), 1e-4f);
}

TEST_F(CorpseTest, ALimitOfZeroOrOneKeepsOneLiveCorpseButNeverEvictsAKeptOne) {
    // Zero must behave just like one, otherwise every new corpse would vanish at once.
    for (int limit : {1, 0}) {
        GoreConfig g;
        g.maxCorpses = limit;
        MakeHub(g);
        StandingAvatar& a = Avatar();
        eng::Ref<Corpse> kept(Make(a));
        ASSERT_TRUE(kept);
        // Keep takes the corpse out of the live count, which is why Count is 1 below although two
        // corpses exist.
        kept->Keep();
        eng::Ref<Corpse> first(Make(a));
        Step();
        EXPECT_EQ(Corpse::Count(), 1) << "limit " << limit;
        eng::Ref<Corpse> second(Make(a));
        Step();
        EXPECT_EQ(Corpse::Count(), 1) << "limit " << limit;
        EXPECT_FALSE(first) << "the oldest live corpse goes, limit " << limit;
        EXPECT_TRUE(second) << "limit " << limit;
        EXPECT_TRUE(kept) << "a kept corpse is outside the limit " << limit;
        // Each limit gets a fresh scene by running the fixture's own steps by hand. Ending on
        // SetUp keeps the calls balanced, because the framework runs TearDown once more after the
        // test.
        TearDown();
        SetUp();
        m_Avatars.clear();
    }
}

TEST_F(CorpseTest, TheEleventhCorpseEvictsTheOldestAndAHundredDeathsStayWithinTheCaps) {
    MakeHub();
    StandingAvatar& a = Avatar();
    // These references do not keep a corpse alive: the evicted one reads false while still in the
    // vector.
    std::vector<eng::Ref<Corpse>> made;
    for (int i = 0; i < 11; ++i) {
        made.emplace_back(Make(a));
        Step();
    }
    EXPECT_EQ(Corpse::Count(), 10);
    EXPECT_FALSE(made.front()) << "the first of eleven is gone";
    EXPECT_TRUE(made[1]);
    // The baselines are taken with the pool already full. From here each death adds one corpse and
    // evicts one, so exact equality is expected, and a single object left behind per death would
    // show up as a hundred.
    const int objectsAtCap = eng::Scene::ObjectCount();
    const size_t bodiesAtCap = eng::Scene::FindAll<eng::Rigidbody>().size();
    const size_t renderersAtCap = eng::Scene::FindAll<eng::Renderer>().size();
    // Each corpse keeps its bones from colliding among themselves; an evicted one takes that along.
    const size_t ignoredAtCap = eng::Physics::IgnoredPairCount();
    for (int i = 0; i < 100; ++i) {
        made.emplace_back(Make(a));
        Step();
    }
    EXPECT_EQ(Corpse::Count(), 10);
    EXPECT_EQ(eng::Scene::ObjectCount(), objectsAtCap);
    EXPECT_EQ(eng::Scene::FindAll<eng::Rigidbody>().size(), bodiesAtCap);
    EXPECT_EQ(eng::Scene::FindAll<eng::Renderer>().size(), renderersAtCap);
    EXPECT_EQ(eng::Physics::IgnoredPairCount(), ignoredAtCap);
}

TEST_F(CorpseTest, ACorpseTwitchesComesToRestAndSinksAwayAtTheEndOfItsLife) {
    GoreConfig g;
    // The steps below follow this lifetime: 6 s and 5 s reach 11 s, still lying; 1.2 s more reach
    // 12.2 s, sinking; another 2.6 s reach 14.8 s, past the end of the sinking at about 14.5 s.
    g.corpseLifetime = 12.0f;
    MakeHub(g);
    StandingAvatar& a = Avatar();
    Corpse* corpse = Make(a);
    ASSERT_NE(corpse, nullptr);
    // The plain pointer dangles once the corpse is destroyed, so its end is read through this
    // reference.
    eng::Ref<Corpse> ref(corpse);
    float throes = 0.0f;
    for (int i = 0; i < static_cast<int>(6.0f / test::k_GoreStep); ++i) {
        Step();
        // The first two seconds are left out, so that the speed of the fall is not taken for a
        // twitch.
        if (i > static_cast<int>(2.0f / test::k_GoreStep)) throes = std::max(throes, FastestPart(*corpse));
    }
    EXPECT_GT(throes, 0.2f) << "the body still twitches after it has fallen";
    EXPECT_EQ(hub->Pools().size(), 1u) << "one death pool under the pelvis";
    Step(static_cast<int>(5.0f / test::k_GoreStep));
    // Eleven seconds in, after the throes: the ragdoll lies still on the floor.
    EXPECT_LT(FastestPart(*corpse), 0.05f);
    const float pelvisY = corpse->BodyOf(Bone::Pelvis)->Position().y;
    // The bounds show that the pelvis neither went through the floor nor stayed propped up.
    EXPECT_GT(pelvisY, 0.0f);
    EXPECT_LT(pelvisY, 0.4f);
    EXPECT_FALSE(corpse->Sinking());
    Step(static_cast<int>(1.2f / test::k_GoreStep));
    ASSERT_TRUE(ref);
    EXPECT_TRUE(corpse->Sinking());
    // A kinematic body is not held up by contacts, so the floor cannot stop it from going under.
    EXPECT_TRUE(corpse->BodyOf(Bone::Pelvis)->IsKinematic());
    Step(static_cast<int>(2.6f / test::k_GoreStep));
    EXPECT_FALSE(ref) << "gone 2.5 s after sinking began";
    EXPECT_EQ(Corpse::Count(), 0);
}

TEST_F(CorpseTest, TheBodysStreamsAndEntrailsGoToTheCorpseAndItsHeartHasStopped) {
    MakeHub();
    hub->gutMaterial = eng::Material::Create(eng::Shader::Find("Unlit"), "TestGut");
    StandingAvatar& a = Avatar();
    eng::Transform& chest = *a.BoneOf(Bone::Chest);
    BloodStream* stream = GoreFX::Stream(a.root, &chest, chest.Position(), chest.Forward(), 60.0f, 0.0f, 1.0f, true,
                                         BleedKind::Arterial, a.view);
    ASSERT_NE(stream, nullptr);
    eng::Transform& pelvis = *a.BoneOf(Bone::Pelvis);
    Entrails* guts = Entrails::Spill(a.view->bones, AvatarConfig{}, pelvis.TransformPoint({0.0f, 0.08f, 0.12f}),
                                     pelvis.Forward(), pelvis.Right(), 0.12f, 2);
    ASSERT_NE(guts, nullptr);
    // Set only part of the way out, so the final check on Out shows that the corpse changed it.
    Entrails::SetOut(a.view->bones, 0.2f);

    Corpse* corpse = Make(a);
    ASSERT_NE(corpse, nullptr);
    // The stream itself is moved to the matching bone: the pointer taken before the death is the
    // one checked here.
    EXPECT_EQ(stream->GetTransform().Parent(), &corpse->bones[static_cast<size_t>(Bone::Chest)]->GetTransform())
        << "a respawned body does not go on bleeding";
    EXPECT_TRUE(stream->Dying());
    EXPECT_EQ(guts->GetTransform().Parent(), &corpse->bones[static_cast<size_t>(Bone::Pelvis)]->GetTransform());
    EXPECT_TRUE(Entrails::Has(corpse->bones));
    EXPECT_FALSE(Entrails::Has(a.view->bones));
    EXPECT_EQ(guts->Out(), 1.0f) << "a corpse's entrails hang fully out";
}

TEST_F(CorpseTest, AStrikeBleedsOnlyWithGoreOnAndNotWhileSinking) {
    MakeHub();
    StandingAvatar& a = Avatar();
    Corpse* corpse = Make(a);
    ASSERT_NE(corpse, nullptr);
    int hits = 0;
    float lastSpeed = 0.0f;
    // The handler writes to locals by reference. The subscription is declared after them and so is
    // destroyed before them.
    eng::Subscription sub = corpse->Hit.Subscribe([&](eng::Transform&, eng::Vec3, float speed) {
        ++hits;
        lastSpeed = speed;
    });
    eng::Transform& chest = corpse->bones[1]->GetTransform();
    corpse->Strike(chest, chest.Position(), eng::k_Forward, 8.0f, nullptr);
    EXPECT_EQ(hits, 1);
    EXPECT_FLOAT_EQ(lastSpeed, 8.0f);
    // One blow at 8 m/s takes 0.05 from a full supply of 1.
    EXPECT_NEAR(corpse->Blood(), 0.95f, 1e-6f);
    GoreFX::LocalGoreEnabled = false;
    corpse->Strike(chest, chest.Position(), eng::k_Forward, 8.0f, nullptr);
    EXPECT_EQ(hits, 1) << "no strike with gore off";
    GoreFX::LocalGoreEnabled = true;
    // Far more blows than the blood can last: at 0.05 each, nineteen would use up the remaining
    // 0.95. The blows still raise Hit once it is gone, hence 1 + 30 = 31.
    for (int i = 0; i < 30; ++i) corpse->Strike(chest, chest.Position(), eng::k_Forward, 3.0f, nullptr);
    EXPECT_EQ(hits, 31);
    // Exact equality, because the level is clamped at zero and not merely close to it.
    EXPECT_EQ(corpse->Blood(), 0.0f) << "blood runs out and stays at zero";
}

TEST_F(CorpseTest, OnlyAWeaponFastEnoughStrikesAPart) {
    GoreConfig g;
    // No death throes, so that the chest does not twitch out of the line of the throws.
    g.deathThroes = 0.0f;
    MakeHub(g);
    StandingAvatar& a = Avatar();
    Corpse* corpse = Make(a);
    ASSERT_NE(corpse, nullptr);
    // The ragdoll floats where it stood, so every throw finds its chest.
    for (const eng::Ref<eng::Rigidbody>& rb : corpse->Bodies()) {
        rb->SetUseGravity(false);
        rb->SetVelocity(eng::Vec3(0.0f));
    }
    int hits = 0;
    eng::Subscription sub = corpse->Hit.Subscribe([&](eng::Transform&, eng::Vec3, float) { ++hits; });
    struct Row {
        const char* name;
        int layer;
        float speed;  // m/s
        int hits;
    };
    // The first two rows each fail one condition, the layer or the speed, and the last meets both.
    // A strike therefore needs the weapon layer and a speed above some limit between 1.5 and 6
    // m/s.
    for (const Row& r : {Row{"a thrown stone", Layers::Default, 6.0f, 0}, Row{"a slow blade", Layers::Weapon, 1.5f, 0},
                         Row{"a blade", Layers::Weapon, 6.0f, 1}}) {
        const eng::Rigidbody& chest = *corpse->BodyOf(Bone::Chest);
        // Read again for each throw, since the one before has pushed the floating chest.
        const eng::Vec3 aim = chest.WorldCenterOfMass();
        eng::GameObject& thrown = eng::GameObject::Create("Thrown");
        thrown.SetLayer(r.layer);
        thrown.GetTransform().SetPosition(aim + eng::Vec3(0.0f, 0.0f, 0.3f));
        thrown.AddComponent<eng::BoxCollider>().SetSize({0.04f, 0.3f, 0.04f});
        auto& body = thrown.AddComponent<eng::Rigidbody>();
        body.SetUseGravity(false);
        body.SetMass(1.0f);
        body.SetVelocity({0.0f, 0.0f, -r.speed});
        const int before = hits;
        // Until it meets the chest and is stopped or thrown back.
        for (int frame = 0; frame < 120 && body.Velocity().z < -0.5f * r.speed; ++frame) Step();
        // Without this check the rows that expect no hit would also pass if the object flew by.
        EXPECT_GE(body.Velocity().z, -0.5f * r.speed) << r.name << " reached the chest";
        EXPECT_EQ(hits - before, r.hits) << r.name;
        // Removed and stepped once, so that it is not in the way of the next throw.
        eng::Scene::Destroy(thrown);
        Step();
    }
}

TEST_F(CorpseTest, ACorpseAtRestSleepsAndABladeStillWakesAndStrikesIt) {
    GoreConfig g;
    // Throes would keep stirring the bodies and put off their sleep.
    g.deathThroes = 0.0f;
    MakeHub(g);
    StandingAvatar& a = Avatar();
    Corpse* corpse = Make(a);
    ASSERT_NE(corpse, nullptr);
    // One body awake is enough to make this false, so the whole ragdoll has to settle.
    const auto asleep = [corpse] {
        return std::all_of(corpse->Bodies().begin(), corpse->Bodies().end(),
                           [](const eng::Ref<eng::Rigidbody>& rb) { return rb->IsSleeping(); });
    };
    // It falls, settles and then lies asleep, costing the world no more steps.
    for (int frame = 0; frame < static_cast<int>(20.0f / test::k_GoreStep) && !asleep(); ++frame) Step();
    ASSERT_TRUE(asleep()) << "a corpse lying still goes to sleep";
    int hits = 0;
    eng::Subscription sub = corpse->Hit.Subscribe([&](eng::Transform&, eng::Vec3, float) { ++hits; });
    eng::Rigidbody& chest = *corpse->BodyOf(Bone::Chest);
    // Copied before the blow, as the point from which the chest's shift is measured.
    const eng::Vec3 rest = chest.WorldCenterOfMass();
    eng::GameObject& blade = eng::GameObject::Create("Blade");
    blade.SetLayer(Layers::Weapon);
    // Swung in from the side at the chest's height, so that the floor does not take the blow.
    blade.GetTransform().SetPosition(rest + eng::Vec3(0.5f, 0.0f, 0.0f));
    blade.AddComponent<eng::BoxCollider>().SetSize({0.04f, 0.04f, 0.3f});
    auto& body = blade.AddComponent<eng::Rigidbody>();
    body.SetUseGravity(false);
    body.SetMass(2.0f);
    // At 7 m/s the half metre takes about 0.07 s, well within the frames allowed below.
    body.SetVelocity({-7.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 60 && hits == 0; ++frame) Step();
    EXPECT_EQ(hits, 1) << "the sleeping corpse was struck";
    // The loop ended in the frame of the hit; these extra steps give the push time to move the
    // chest measurably.
    Step(10);
    EXPECT_FALSE(chest.IsSleeping());
    EXPECT_GT(eng::Length(chest.WorldCenterOfMass() - rest), 0.005f) << "the blow moved the chest";
}

}  // namespace
}  // namespace qm
