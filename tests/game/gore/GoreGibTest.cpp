/*
 * Tests loose gibs from the choice of a definition through spawning as a rigid body, marking what
 * they strike, and eviction or shrinking away; the last test covers finding tagged objects. The
 * hub's gibs list holds the definitions, and MakeHub({}, false) leaves it empty for the test to
 * fill. Some contacts come from stepping the physics, others are handed straight to
 * GibBody::OnContact so that speed and timing are exact. An evicted gib leaves the count at once,
 * while its object is at first only marked as destroying.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/gore/BloodStream.h"
#include "game/gore/GibBody.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GorePiece.h"
#include "game/net/records/Reports.h"
#include "support/GoreScene.h"

namespace qm::test {
namespace {

class GoreGibTest : public GoreTest {
protected:
    // Searches the scene's roots only, so a gib parented to something would be missed. Objects
    // already marked for destruction are left out.
    static std::vector<eng::GameObject*> GibsNamed(const char* name) {
        std::vector<eng::GameObject*> found;
        for (eng::GameObject* root : eng::Scene::Roots()) {
            if (root->Name() == name && !root->IsDestroying()) found.push_back(root);
        }
        return found;
    }
};

TEST_F(GoreGibTest, AMixThrowsOnlyTheKindsThatHaveDefinitions) {
    GoreFX& fx = MakeHub({}, false);
    fx.gibs.push_back({GibKind::Meat, GibBox({0.02f, 0.01f, 0.01f}), {}, -1, 0.03f});
    fx.gibs.push_back({GibKind::Bone, nullptr, {}, -1, 0.03f});  // no mesh: never used
    // The mix asks for four gibs of three kinds, but only the two of meat can be made; a kind
    // without a usable definition is skipped, not replaced by another.
    GoreFX::Gibs(nullptr, {0, 1, 0}, {0, 1, 0}, {}, GibMix{2, 1, 1, 0}, eng::Color::White());
    EXPECT_EQ(GoreFX::GibCount(), 2);
    EXPECT_EQ(GibsNamed("Gib_Meat").size(), 2u);
    // -1 stands both for a kind whose only entry has no mesh and for a kind with no entry at all.
    EXPECT_EQ(fx.PickGib(GibKind::Bone), -1);
    EXPECT_EQ(fx.PickGib(GibKind::Flap), -1);
    GoreFX::Gibs(nullptr, {0, 1, 0}, {0, 1, 0}, {}, GibMix{}, eng::Color::White());
    EXPECT_EQ(GoreFX::GibCount(), 2);
}

TEST_F(GoreGibTest, PickingIsUniformOverUsableDefinitions) {
    GoreFX& fx = MakeHub({}, false);
    fx.gibs.push_back({GibKind::Bone, GibBox({0.02f, 0.01f, 0.01f}), {}, -1, 0.03f});
    fx.gibs.push_back({GibKind::Meat, GibBox({0.02f, 0.01f, 0.01f}), {}, -1, 0.03f});
    fx.gibs.push_back({GibKind::Bone, GibBox({0.02f, 0.01f, 0.01f}), {}, -1, 0.03f});
    fx.gibs.push_back({GibKind::Bone, GibBox({0.02f, 0.01f, 0.01f}), {}, -1, 0.03f});
    // PickGib returns an index into fx.gibs itself, not into a filtered list, so the four counters
    // match the four entries and the meat at index 1 must stay at zero.
    int picks[4] = {};
    constexpr int k_Picks = 3000;
    for (int i = 0; i < k_Picks; ++i) ++picks[fx.PickGib(GibKind::Bone)];
    EXPECT_EQ(picks[1], 0);
    // Each bone entry should get 3000 / 3 = 1000 picks, give or take 1000 / 6 = 166. The standard
    // deviation is about 26, so an even choice strays that far only by a freak chance.
    for (int i : {0, 2, 3}) EXPECT_NEAR(picks[i], k_Picks / 3, k_Picks / 3 / 6) << i;
}

TEST_F(GoreGibTest, SpawnedGibsFlyAsPhysicalBodies) {
    GoreFX& fx = MakeHub();
    eng::GameObject& body = eng::GameObject::Create("Body");
    const eng::Color skin{0.8f, 0.6f, 0.5f, 1.0f};
    // The 1 names the material slot that takes the skin colour, read back below through
    // SlotBlock(1); the last value is the mass.
    GibDef flap{GibKind::Flap, GibBox({0.03f, 0.004f, 0.02f}), {nullptr, nullptr}, 1, 0.02f};
    eng::GameObject* gib = fx.SpawnGib(&body, flap, {0, 1, 0}, {1, 0, 0}, {0, 0, 2}, skin, 1.0f, 1.0f);
    ASSERT_NE(gib, nullptr);
    EXPECT_EQ(gib->Name(), "Gib_Flap");
    EXPECT_EQ(gib->Layer(), Layers::Gib);
    const auto* box = gib->GetComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // GibBox takes half sizes, so the mesh is 0.06 long, and the box is nine tenths of that:
    // 0.054.
    EXPECT_NEAR(box->Size().x, 0.054f, 1e-6f);
    const auto* rb = gib->GetComponent<eng::Rigidbody>();
    EXPECT_FLOAT_EQ(rb->Mass(), 0.02f);
    // The part's motion plus at most 3.4 m/s of throw and 1.4 m/s of lift.
    EXPECT_LE(eng::Distance(rb->Velocity(), {0.0f, 0.0f, 2.0f}), 3.4f + 1.4f + 1e-4f);
    const eng::PropertySet* slot = gib->GetComponent<eng::MeshRenderer>()->SlotBlock(1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetColor("_BaseColor"), skin);
    // A trail against its flight; counted under the body.
    const BloodStream* trail = gib->GetComponentInChildren<BloodStream>();
    ASSERT_NE(trail, nullptr);
    EXPECT_LT(eng::Dot(trail->GetTransform().Forward(), rb->Velocity()), 0.0f);
    // The gib was spawned with this body as its owner, so clearing the owner takes the gib with
    // it.
    GoreFX::ClearOwner(&body);
    EXPECT_TRUE(gib->IsDestroying());

    GibDef bone{GibKind::Bone, GibBox({0.03f, 0.005f, 0.004f}), {}, -1, 0.01f};
    eng::GameObject* splinter = fx.SpawnGib(nullptr, bone, {0, 1, 0}, {1, 0, 0}, {}, skin, 1.0f, 1.0f);
    const auto* capsule = splinter->GetComponent<eng::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    // Direction 0 is the x axis, the longest side of this mesh.
    EXPECT_EQ(capsule->Direction(), 0);
    // The radius comes from the thinnest half size, 0.004 and not 0.005, and the height from the
    // longest: 2 x 0.95 x 0.03 = 0.057.
    EXPECT_NEAR(capsule->Radius(), 0.85f * 0.004f, 1e-6f);
    EXPECT_NEAR(capsule->Height(), 2.0f * 0.95f * 0.03f, 1e-6f);
}

TEST_F(GoreGibTest, TheEightyFirstGibEvictsTheOldest) {
    GoreFX& fx = MakeHub();  // maxGibs 80
    const GibDef meat = fx.gibs.front();
    eng::GameObject* first = fx.SpawnGib(nullptr, meat, {0, 1, 0}, {0, 1, 0}, {}, eng::Color::White(), 1.0f);
    // Starts at 1 because the first gib is already out, which brings the count to exactly 80. A
    // full list evicts nothing; only the next spawn does.
    for (int i = 1; i < 80; ++i) fx.SpawnGib(nullptr, meat, {0, 1, 0}, {0, 1, 0}, {}, eng::Color::White(), 1.0f);
    EXPECT_FALSE(first->IsDestroying());
    fx.SpawnGib(nullptr, meat, {0, 1, 0}, {0, 1, 0}, {}, eng::Color::White(), 1.0f);
    EXPECT_TRUE(first->IsDestroying());
    EXPECT_EQ(GoreFX::GibCount(), 80);
}

TEST_F(GoreGibTest, NoGibsAreKeptUnderALimitOfZeroButTheNewest) {
    GoreConfig gore;
    gore.maxGibs = 0;
    GoreFX& fx = MakeHub(gore);
    GoreFX::Gibs(nullptr, {0, 1, 0}, {0, 1, 0}, {}, GibMix{3, 0, 0, 0}, eng::Color::White());
    // Of the three gibs spawned the last one stays: the limit never takes the gib just made, so
    // even a limit of 0 leaves one.
    EXPECT_EQ(GoreFX::GibCount(), 1);
    (void)fx;
}

TEST_F(GoreGibTest, TinyTissueChunksKeepTheLeastMass) {
    GoreFX& fx = MakeHub();
    fx.tissueMaterial = eng::Material::Create(eng::Shader::Find("Lit"), "TestTissue");
    GoreFX::TissueChunks(nullptr, {0, 1, 0}, {0, 1, 0}, {}, TissueCell::MuscleTube, 3, 0.02f);
    ASSERT_EQ(GoreFX::GibCount(), 3);
    for (eng::GameObject* gib : GibsNamed("Gib_Meat")) {
        // All three weigh exactly 0.005 although their scales are drawn at random, which shows the
        // floor at work and not a mass taken from the size.
        EXPECT_FLOAT_EQ(gib->GetComponent<eng::Rigidbody>()->Mass(), 0.005f);
        const float scale = gib->GetTransform().LocalScale().x;
        // 0.02 x 0.75 = 0.015 and 0.02 x 1.25 = 0.025 bound the random scale.
        EXPECT_GE(scale, 0.02f * 0.75f - 1e-6f);
        EXPECT_LE(scale, 0.02f * 1.25f + 1e-6f);
        EXPECT_EQ(gib->GetComponent<eng::MeshRenderer>()->GetMaterial(), fx.tissueMaterial.get());
    }
}

TEST_F(GoreGibTest, GibsMarkTheFloorButNotProps) {
    GoreConfig gore;
    gore.gibTrailRate = 0.0f;  // only the landings lay blood
    GoreFX& fx = MakeHub(gore);
    eng::GameObject& crate = eng::GameObject::Create("Crate");
    crate.SetLayer(Layers::Prop);
    crate.GetTransform().SetPosition({3.0f, 0.25f, 0.0f});
    crate.AddComponent<eng::BoxCollider>().SetSize({1.0f, 0.5f, 1.0f});
    Step();
    const GibDef meat = fx.gibs.front();

    // A gib falling on the floor squelches and leaves blood where it lands.
    eng::GameObject* onFloor =
        fx.SpawnGib(nullptr, meat, {-3.0f, 1.2f, 0.0f}, {0, -1, 0}, {0, -4, 0}, eng::Color::White(), 0.0f, 1.0f);
    // Ninety steps are one second; a fall of 1.2 m begun at 4 m/s takes well under half of that.
    Step(90);
    EXPECT_GT(onFloor->GetComponent<GibBody>()->Impacts(), 0);
    // An assertion, since front() on an empty list would be undefined behaviour.
    ASSERT_FALSE(fx.Pools().empty());
    EXPECT_NEAR(fx.Pools().front().t.Get()->GetTransform().Position().x, -3.0f, 0.1f);

    // One that strikes a prop squelches too, but marks nothing.
    fx.ClearFloor();
    eng::GameObject* onProp =
        fx.SpawnGib(nullptr, meat, {3.0f, 10.0f, 0.0f}, {0, 1, 0}, {}, eng::Color::White(), 0.0f, 1.0f);
    Step();
    const eng::ContactPoint point{{3.0f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f};
    // This contact is made by hand while the gib is still high above the crate. The points are a
    // span over the local variable, which must outlive the call to OnContact.
    eng::Collision hit;
    hit.otherCollider = crate.GetComponent<eng::BoxCollider>();
    hit.relativeVelocity = {0.0f, -5.0f, 0.0f};
    hit.points = std::span<const eng::ContactPoint>(&point, 1);
    onProp->GetComponent<GibBody>()->OnContact(hit);
    // Impacts() counts the hit even though it leaves no blood, so it cannot be read as a number of
    // marks.
    EXPECT_EQ(onProp->GetComponent<GibBody>()->Impacts(), 1);
    EXPECT_TRUE(fx.Pools().empty());
    EXPECT_EQ(Drops().ParticleCount(), 0);
}

TEST_F(GoreGibTest, OnlyTheFirstImpactsMarkAndNotTooOften) {
    GoreConfig gore;
    gore.gibTrailRate = 0.0f;
    GoreFX& fx = MakeHub(gore);
    eng::GameObject* gib =
        fx.SpawnGib(nullptr, fx.gibs.front(), {0, 20, 0}, {0, 1, 0}, {}, eng::Color::White(), 0.0f, 1.0f);
    Step();
    GibBody& life = *gib->GetComponent<GibBody>();
    // Contacts high in the air, so that the drops thrown lay nothing within the test.
    const eng::ContactPoint point{{0.0f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f};
    eng::Collision hit;
    hit.otherCollider = floor->GetComponent<eng::BoxCollider>();
    hit.relativeVelocity = {0.0f, -1.5f, 0.0f};
    hit.points = std::span<const eng::ContactPoint>(&point, 1);
    life.OnContact(hit);
    ASSERT_EQ(fx.Pools().size(), 1u);
    // The pool's target after one marking impact, the base for the sum at the end.
    const float laid = fx.Pools()[0].target;
    life.OnContact(hit);  // too soon after the last
    EXPECT_EQ(life.Impacts(), 1);
    hit.relativeVelocity = {0.0f, -0.5f, 0.0f};  // too slow
    // Twelve steps, about 0.13 s, are enough for the next impact to count, so the contact after
    // them is refused for its speed and not for its timing.
    Step(12);
    life.OnContact(hit);
    EXPECT_EQ(life.Impacts(), 1);
    hit.relativeVelocity = {0.0f, -1.5f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        Step(12);
        life.OnContact(hit);
    }
    // 1 + 4 = 5: impacts go on counting after the third, though from then on they no longer feed
    // the pool.
    EXPECT_EQ(life.Impacts(), 5);
    EXPECT_EQ(fx.Pools().size(), 1u);  // slow landings on one spot feed the first pool
    // Fed by the second and third marking impacts only.
    EXPECT_FLOAT_EQ(fx.Pools()[0].target, laid + 2 * 0.012f);
}

TEST_F(GoreGibTest, GibsShrinkAwayAtTheEndOfTheirLife) {
    GoreConfig gore;
    gore.gibLifetime = 2.0f;
    GoreFX& fx = MakeHub(gore);
    eng::GameObject* gib =
        fx.SpawnGib(nullptr, fx.gibs.front(), {0, 0.05f, 0}, {0, 1, 0}, {}, eng::Color::White(), 0.0f, 1.0f);
    const float life = gib->GetComponent<GibBody>()->lifetime;
    // The lifetime varies by 15 per cent either way, here from 1.7 to 2.3 s.
    EXPECT_GE(life, 2.0f * 0.85f - 1e-5f);
    EXPECT_LE(life, 2.0f * 1.15f + 1e-5f);
    // The raw pointer must not be used once the gib is gone; the reference turns null instead.
    eng::Ref<eng::GameObject> ref(gib);
    // Stops about 0.75 s before the end, when the gib is part way through shrinking. For a life of
    // 2 s that is 1.25 x 90 = 112 steps; the second that follows runs past the end.
    Step(static_cast<int>((life - 0.75f) * 90.0f));
    ASSERT_NE(ref.Get(), nullptr);
    const float s = ref.Get()->GetTransform().LocalScale().x;
    EXPECT_GT(s, 0.2f);
    EXPECT_LT(s, 0.8f);
    Step(90);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(GoreGibTest, TagsAreFoundByTheirFourValuesNewestFirst) {
    MakeHub();
    EXPECT_EQ(GorePiece::Tag(nullptr, 1, 2, GorePiece::k_Limb, 3), nullptr);
    eng::GameObject& a = eng::GameObject::Create("A");
    eng::GameObject& b = eng::GameObject::Create("B");
    GorePiece* first = GorePiece::Tag(&a, 7, 2, GorePiece::k_CorpseBone, 5);
    GorePiece* second = GorePiece::Tag(&b, 7, 2, GorePiece::k_CorpseBone, 5);
    // Tagging an object again with the same four values gives back the tag it has and does not
    // make it the newest: the search below still finds B's.
    EXPECT_EQ(GorePiece::Tag(&a, 7, 2, GorePiece::k_CorpseBone, 5), first);  // the same tag, rewritten
    EXPECT_EQ(GorePiece::Find(7, 2, GorePiece::k_CorpseBone, 5), second);
    GoreCarry carry;
    carry.victim = 7;
    carry.life = 2;
    carry.kind = GoreCarry::CorpseBone;
    carry.index = 5;
    EXPECT_EQ(GorePiece::Find(carry), second);
    // One differing value is enough for a miss, even with the victim, kind and index unchanged.
    carry.life = 3;
    EXPECT_EQ(GorePiece::Find(carry), nullptr);
    // A disabled tag is not found; the older one then answers.
    b.SetActive(false);
    EXPECT_EQ(GorePiece::Find(7, 2, GorePiece::k_CorpseBone, 5), first);
    // B is still inactive, so once A is gone no tag is left to answer.
    eng::Scene::Destroy(a);
    Step();
    EXPECT_EQ(GorePiece::Find(7, 2, GorePiece::k_CorpseBone, 5), nullptr);
}

}  // namespace
}  // namespace qm::test
