// Carrying gore over real loopback sessions in one process: the owner's carry of a severed piece
// reaches another peer, which shows the piece in that player's hand, and the owner's throw arrives
// with its speed limited; a heavy piece hangs on a spring instead and is never teleported.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../engine/replication/NetFixture.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Template.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/GorePiece.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/rulings/CombatNames.h"

namespace qm::test {
namespace {

constexpr const char* k_Template = "carry-test-player";
constexpr uint16_t k_Life = 1;

class NetworkPlayerCarryTest : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        eng::PhysicsWorld::Require();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Templates::Register(k_Template, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            AvatarView& view = root.AddComponent<AvatarView>();
            for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
                view.bones[i] =
                    &eng::GameObject::Create(std::string(CombatNames::Of(static_cast<Bone>(i))), &root.GetTransform());
            }
            player.avatar = &view;
        });
        m_AlsoPump = [] {
            eng::Time::BeginFrame(1.0 / 90.0);
            eng::Scene::RunPhase(eng::Phase::Frame);
            eng::Scene::RunPhase(eng::Phase::LateFrame);
        };
    }
    void TearDown() override {
        m_AlsoPump = nullptr;
        NetTest::TearDown();
    }

    // A player the server owns, alive, and its copy on a viewing client.
    void SpawnPair() {
        eng::NetSession& server = Server();
        eng::NetSession& viewer = Client("viewer", server.Port());
        eng::NetEntity* object = server.Instantiate(k_Template, {0, 0, 0}, eng::Quat::Identity());
        ASSERT_NE(object, nullptr);
        owner = object->GetComponent<NetworkPlayer>();
        owner->IsBot.Set(true);
        PlayerLifeState life;
        life.lifeId = k_Life;
        owner->Life.Set(life);
        ASSERT_TRUE(server.Spawn(*object, eng::k_ServerClientId));
        ASSERT_TRUE(PumpUntil([&] {
            eng::NetEntity* copy = viewer.FindObject(owner->NetId());
            seen = copy != nullptr ? copy->GetComponent<NetworkPlayer>() : nullptr;
            return seen != nullptr;
        }));
        // The viewer shows the hand somewhere else than the owner holds it.
        seen->HandBone(1)->SetPosition({2.0f, 1.0f, 0.0f});
    }

    // A severed head of some victim, tagged the way every peer tags its own copy.
    eng::Rigidbody& Head(float mass) {
        eng::GameObject& head = eng::GameObject::Create("SeveredHead");
        head.SetLayer(Layers::Gib);
        head.GetTransform().SetPosition({0.5f, 1.2f, 0.3f});
        head.AddComponent<eng::SphereCollider>().SetRadius(0.1f);
        auto& rb = head.AddComponent<eng::Rigidbody>();
        rb.SetMass(mass);
        GorePiece::Tag(&head, 77, 3, GorePiece::k_Limb, static_cast<uint8_t>(LimbChain::Neck));
        return rb;
    }

    NetworkPlayer* owner = nullptr;
    NetworkPlayer* seen = nullptr;
};

TEST_F(NetworkPlayerCarryTest, AHeadPickedUpIsShownInThatHandByTheOtherPeerAndThrownAtMostFourteenMetresPerSecond) {
    SpawnPair();
    ASSERT_NE(seen, nullptr);
    eng::Rigidbody& head = Head(0.9f);
    owner->OwnerCarry(Hand::Right, &head, head.Position(), false);
    ASSERT_TRUE(PumpUntil([&] { return seen->CarriedView(Hand::Right) != nullptr; }));
    EXPECT_EQ(seen->CarriedView(Hand::Right), &head.GetTransform());
    EXPECT_EQ(seen->CarriedView(Hand::Left), nullptr);
    EXPECT_TRUE(head.IsKinematic()) << "the viewer moves the piece with the hand";

    // The owner throws: the piece's own motion on the owner's side goes with the drop.
    head.SetKinematic(false);
    head.SetVelocity({0.0f, 12.0f, 16.0f});
    owner->OwnerDrop(Hand::Right, &head);
    ASSERT_TRUE(PumpUntil([&] { return seen->CarriedView(Hand::Right) == nullptr; }));
    EXPECT_FALSE(head.IsKinematic());
    EXPECT_NEAR(eng::Length(head.Velocity()), 14.0f, 0.5f);
    EXPECT_GT(head.Velocity().z, head.Velocity().y);
}

TEST_F(NetworkPlayerCarryTest, AHeavyPieceHangsOnASpringAndADropLeavesItWhereItIs) {
    SpawnPair();
    ASSERT_NE(seen, nullptr);
    eng::Rigidbody& torso = Head(8.0f);
    owner->OwnerCarry(Hand::Right, &torso, torso.Position(), true);
    ASSERT_TRUE(PumpUntil([&] { return eng::Scene::FindAll<eng::Joint>().size() == 1; }));
    EXPECT_EQ(seen->CarriedView(Hand::Right), nullptr) << "a heavy piece is not drawn in the hand";
    EXPECT_FALSE(torso.IsKinematic());
    owner->OwnerDrop(Hand::Right, &torso);
    ASSERT_TRUE(PumpUntil([&] { return eng::Scene::FindAll<eng::Joint>().empty(); }));
    EXPECT_FALSE(torso.IsKinematic());
}

TEST_F(NetworkPlayerCarryTest, ANewCarryOfTheSameHandDropsTheFirstAndAnUntaggedBodyIsNeverCarried) {
    SpawnPair();
    ASSERT_NE(seen, nullptr);
    eng::Rigidbody& first = Head(0.9f);
    owner->OwnerCarry(Hand::Right, &first, first.Position(), false);
    ASSERT_TRUE(PumpUntil([&] { return seen->CarriedView(Hand::Right) != nullptr; }));
    // A second piece in the same hand: the first drops where it is, dynamic again.
    eng::Rigidbody& second = Head(0.9f);
    GorePiece::Tag(&second.Object(), 78, 3, GorePiece::k_Limb, static_cast<uint8_t>(LimbChain::LeftArm));
    owner->OwnerCarry(Hand::Right, &second, second.Position(), false);
    ASSERT_TRUE(PumpUntil([&] { return seen->CarriedView(Hand::Right) == &second.GetTransform(); }));
    EXPECT_FALSE(first.IsKinematic());
    // An untagged body is never carried.
    eng::GameObject& loose = eng::GameObject::Create("Loose");
    auto& rb = loose.AddComponent<eng::Rigidbody>();
    owner->OwnerCarry(Hand::Left, &rb, {}, false);
    PumpFor(0.2);
    EXPECT_EQ(seen->CarriedView(Hand::Left), nullptr);
}

TEST_F(NetworkPlayerCarryTest, ACarryWhosePoseCannotBeUsedNeverReachesTheOtherPeersPhysics) {
    SpawnPair();
    ASSERT_NE(seen, nullptr);
    eng::Rigidbody& head = Head(0.9f);
    // A degenerate hand rotation on the owner's side makes the carried rotation unusable.
    owner->HandBone(1)->SetRotation(eng::Quat(0.0f, 0.0f, 0.0f, 0.0f));
    owner->OwnerCarry(Hand::Right, &head, head.Position(), false);
    PumpFor(0.3);
    EXPECT_EQ(seen->CarriedView(Hand::Right), nullptr);
    EXPECT_FALSE(head.IsKinematic());
    const eng::Quat r = head.Rotation();
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w));
}

}  // namespace
}  // namespace qm::test
