#pragma once
// Two fighters with longswords in a room on loopback in one process, with the real frame loop: a
// server with its combat authority; a client whose own player is driven by the real headset rig on
// a scripted device and draws its sword with the rig's grip; and a second client whose scripted bot
// stands in front of the first, guarding with its own sword, so that the first client sees that
// blade only as the relayed copy it would see of any opponent's. Every frame is one physics step
// long on the game clock, so each run sees the same frames and steps however loaded the machine is;
// frames are held back while the game clock is ahead of the wall clock, so that on an idle machine
// the game's clock keeps with the network's and the server's. A swing is laid out in game time, the
// hands are placed before every frame, and waits are on game time. Header-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/replication/NetFixture.h"
#include "content/RigTemplate.h"
#include "content/items/ContentTemplates.h"
#include "engine/interaction/PlaySpace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/combat/BladeModel.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/net/clock/NetClockComponent.h"
#include "game/player/AvatarView.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/server/ServerCombat.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLocalFeedback.h"

namespace qm::test {

inline constexpr const char* k_BladeRoomPlayer = "blade-room-player";
inline constexpr float k_OpponentDistance = 1.3f;  // m in front of the player, within a sword's reach
inline constexpr double k_GameWaitLimit = 10.0;    // s of wall clock a wait on game time may take

class BladeRoom : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GameConfig::SetInstance(Config());
        eng::Time::SetFixedStep(1.0f / 90.0f);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        auto device = std::make_unique<eng::ScriptedDevice>();
        m_Device = device.get();
        eng::TrackingSystem::Install(std::move(device));
        m_Device->SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity());
        m_Hands[0] = {-0.25f, 1.05f, 0.2f};
        m_Hands[1] = {0.25f, 1.05f, 0.2f};
        PlaceHands();
        RegisterRigTemplate();
        RegisterContentTemplates();
        eng::GameObject* rig = eng::Templates::Instantiate(k_RigTemplate, eng::Vec3(0.0f), eng::Quat::Identity());
        ASSERT_NE(rig, nullptr);
        m_Rig = rig->GetComponent<LocalPlayerRig>();
        ASSERT_NE(m_Rig, nullptr);
        eng::Templates::Register(k_BladeRoomPlayer, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            player.avatar = &root.AddComponent<AvatarView>();
        });

        eng::GameObject& rules = eng::GameObject::Create("Rules");
        m_Combat = &rules.AddComponent<ServerCombat>();
        rules.AddComponent<NetClockComponent>();
        m_WallStart = std::chrono::steady_clock::now();
        m_GameStart = eng::Time::Now();
        m_AlsoPump = [this] { StepFrame(); };

        eng::NetSession& server = Server();
        eng::NetSession& mine = Client("fighter", server.Port());
        m_Mine = &mine;
        eng::NetSession& theirs = Client("opponent", server.Port());
        m_Human = &Spawn(server, mine.LocalClientId(), {0.0f, 0.0f, 0.0f}, 0.0f, false);
        m_Bot = &Spawn(server, theirs.LocalClientId(), {0.0f, 0.0f, k_OpponentDistance}, 180.0f, true);
        m_HumanSword = &Arm(server, mine.LocalClientId(), *m_Human);
        m_BotSword = OpponentHoldsShield()
                         ? &Arm(server, theirs.LocalClientId(), *m_Bot, templates::k_Shield, LoadoutSlot::Secondary)
                         : &Arm(server, theirs.LocalClientId(), *m_Bot);
        ScriptedPoseSource* body = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                NetworkPlayer* bot = CopyOn<NetworkPlayer>(theirs, m_Bot->NetId());
                body = bot ? bot->Object().GetComponent<ScriptedPoseSource>() : nullptr;
                return body != nullptr;
            },
            10.0));
        // It stands on guard, facing the player's spot, and does not strike.
        body->targetProvider = nullptr;
        body->SetMode(ScriptedPoseSource::Mode::Guard);
        body->holdSword = !OpponentHoldsShield();
        body->holdShield = OpponentHoldsShield();
        ASSERT_TRUE(PumpUntil(
            [&] {
                m_Own = CopyOn<NetworkPlayer>(mine, m_Human->NetId());
                m_Sword = CopyOn<NetworkSword>(mine, m_HumanSword->NetId());
                m_Opposing = CopyOn<NetworkSword>(mine, m_BotSword->NetId());
                NetworkSword* botSword = CopyOn<NetworkSword>(theirs, m_BotSword->NetId());
                return m_Own && m_Sword && m_Opposing && botSword && m_Sword->Player() && m_Opposing->Player() &&
                       botSword->OwnerHeldHand() != Hand::None && m_Opposing->Remote.Count() > 10;
            },
            10.0));
        ASSERT_EQ(NetworkPlayer::Local(), m_Own);
        KeepPeersApart();
        PumpFor(0.3);  // the body estimate and the relayed blade settle
    }

    // One process holds every peer's copy of each item in one physics world, where a real peer
    // holds only its own. Copies of different peers do not touch, nor do the rig's hands touch
    // another peer's copies, and the opponent's peer keeps
    // its clashes to itself, so that what this client hears and feels is its own.
    void KeepPeersApart() {
        const std::vector<NetworkSword*> items = NetworkSword::All();
        for (NetworkSword* a : items) {
            for (NetworkSword* b : items) {
                if (a >= b || a->Session() == b->Session()) continue;
                for (const eng::Ref<eng::Collider>& ca : a->Colliders()) {
                    for (const eng::Ref<eng::Collider>& cb : b->Colliders()) {
                        if (ca.Get() && cb.Get()) eng::Physics::IgnoreCollision(*ca.Get(), *cb.Get());
                    }
                }
            }
            if (a->Session() != m_Mine) {
                // The rig's hands are this client's alone.
                for (eng::Collider* hand : m_Rig->Object().GetComponentsInChildren<eng::Collider>(true)) {
                    for (const eng::Ref<eng::Collider>& c : a->Colliders()) {
                        if (c.Get()) eng::Physics::IgnoreCollision(*hand, *c.Get());
                    }
                }
                a->guard = nullptr;
                if (SwordLocalFeedback* fb = a->feedback.Get()) fb->SetEnabled(false);
            }
        }
    }

    void TearDown() override {
        m_Script = nullptr;
        m_AlsoPump = nullptr;
        NetTest::TearDown();
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    // The settings of the room.
    virtual GameConfig Config() const { return GameConfig::CreateDefault(); }
    // The opponent holds up a shield in its left hand rather than guarding with a sword.
    virtual bool OpponentHoldsShield() const { return false; }

    NetworkPlayer& Spawn(eng::NetSession& server, eng::ClientId owner, eng::Vec3 at, float yaw, bool bot) {
        eng::NetEntity* object = server.Instantiate(k_BladeRoomPlayer, at, eng::Euler(0.0f, yaw, 0.0f));
        EXPECT_NE(object, nullptr);
        NetworkPlayer& player = *object->GetComponent<NetworkPlayer>();
        player.IsBot.Set(bot);
        PlayerLifeState life;
        life.lifeId = 1;
        life.spawnPos = at;
        life.spawnYaw = yaw;
        player.Life.Set(life);
        EXPECT_TRUE(server.Spawn(*object, owner));
        return player;
    }

    // One of the content's items in a slot of the player, simulated by the player's client.
    static NetworkSword& Arm(eng::NetSession& server, eng::ClientId owner, const NetworkPlayer& player,
                             std::string_view name = templates::k_Longsword, LoadoutSlot slot = LoadoutSlot::Primary) {
        eng::NetEntity* object =
            server.Instantiate(std::string(name), player.GetTransform().Position(), eng::Quat::Identity());
        EXPECT_NE(object, nullptr);
        NetworkSword& item = *object->GetComponent<NetworkSword>();
        item.PlayerObjectId.Set(player.NetId());
        item.Slot.Set(static_cast<uint8_t>(slot));
        EXPECT_TRUE(server.Spawn(*object, owner));
        return item;
    }

    template <class T>
    static T* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // The rig's right hand takes the holstered sword by its grip, as a hand reaching down would.
    bool DrawSword() {
        eng::Rigidbody* b = m_Sword->body.Get();
        const ItemPose hand =
            SwordPhysicsFollower::HandPoseFor(ItemPose{b->Position(), b->Rotation()}, m_Sword->follower->BaseGrip());
        SetHandWorld(Hand::Right, hand.position, hand.rotation);
        PumpFor(0.1);
        Grip(Hand::Right, 1.0f);
        return PumpUntil([&] { return m_Sword->OwnerHeldHand() == Hand::Right; });
    }

    // Every peer's copies of two items pass through each other.
    static void KeepItemsApart(const NetworkSword& x, const NetworkSword& y) {
        for (NetworkSword* a : NetworkSword::All()) {
            for (NetworkSword* b : NetworkSword::All()) {
                if (a->NetId() != x.NetId() || b->NetId() != y.NetId()) continue;
                for (const eng::Ref<eng::Collider>& ca : a->Colliders()) {
                    for (const eng::Ref<eng::Collider>& cb : b->Colliders()) {
                        if (ca.Get() && cb.Get()) eng::Physics::IgnoreCollision(*ca.Get(), *cb.Get());
                    }
                }
            }
        }
    }

    // Holds the drawn sword with the hand square, its blade point at `fraction` at a world point.
    // The rig places the hand's attach point a little apart from the tracked pose, so the hand is
    // moved again by what is left; the tracked pose that does it is returned. `turn` turns the
    // hand (in the world) from square.
    ItemPose HoldBladePointAt(eng::Vec3 point, float fraction, const eng::Quat& turn = eng::Quat::Identity()) {
        const SwordDefinition& def = m_Sword->Def();
        const GripPose& grip = m_Sword->follower->BaseGrip();
        const eng::Quat itemRot = turn * grip.rotation;
        const eng::Vec3 along =
            itemRot * eng::Vec3(def.bladeOffset.x, def.bladeStartY + fraction * def.bladeLength, def.bladeOffset.y);
        ItemPose hand = SwordPhysicsFollower::HandPoseFor(ItemPose{point - along, itemRot}, grip);
        const eng::Rigidbody* b = m_Sword->body.Get();
        for (int i = 0; i < 5; ++i) {
            SetHandWorld(Hand::Right, hand.position, hand.rotation);
            PumpFor(0.4);
            hand.position += point - BladeModel::PointAt(b->Position(), b->Rotation(), def, fraction);
        }
        SetHandWorld(Hand::Right, hand.position, hand.rotation);
        PumpFor(0.4);
        return hand;
    }

    // Puts the hand's attach point at a world pose at once. The attach point sits where the rig
    // puts it from the tracked pose, so the tracked pose is moved by what lies between them now.
    void SetHandWorld(Hand hand, eng::Vec3 world, const eng::Quat& rotation) {
        const eng::Transform& space = m_Rig->origin.Get()->GetTransform();
        const eng::Transform* attach = m_Rig->GetHandAttach(hand);
        const size_t i = hand == Hand::Left ? 0 : 1;
        const eng::Quat tracked = space.Rotation() * m_Rotations[i];
        const eng::Quat turn = attach ? eng::Inverse(tracked) * attach->Rotation() : eng::Quat::Identity();
        const eng::Vec3 offset =
            attach ? eng::Inverse(tracked) * (attach->Position() - space.TransformPoint(m_Hands[i])) : eng::Vec3(0.0f);
        const eng::Quat want = rotation * eng::Inverse(turn);
        m_Hands[i] = space.InverseTransformPoint(world - want * offset);
        m_Rotations[i] = eng::Inverse(space.Rotation()) * want;
    }

    // Pumps until `seconds` of game time have passed. A loaded machine runs fewer frames a second,
    // so game time falls behind the wall clock; what a settling blade or a swing needs is game time.
    void PumpFor(double seconds) {
        const double until = eng::Time::Now() + seconds;
        ASSERT_TRUE(PumpUntil([until] { return eng::Time::Now() >= until; }, k_GameWaitLimit + 4.0 * seconds))
            << "game time stood still";
    }

    void Grip(Hand hand, float value) {
        m_Device->SetControl(hand == Hand::Left ? eng::InputControl::LeftGrip : eng::InputControl::RightGrip, value);
    }

    eng::ScriptedDevice* m_Device = nullptr;
    LocalPlayerRig* m_Rig = nullptr;
    ServerCombat* m_Combat = nullptr;
    eng::NetSession* m_Mine = nullptr;
    NetworkPlayer* m_Human = nullptr;      // the server's copy of the rig's player
    NetworkPlayer* m_Bot = nullptr;        // the server's copy of the opponent
    NetworkSword* m_HumanSword = nullptr;  // the server's copies of the two swords
    NetworkSword* m_BotSword = nullptr;
    NetworkPlayer* m_Own = nullptr;      // on the rig's client: the own player
    NetworkSword* m_Sword = nullptr;     // its sword, simulated here
    NetworkSword* m_Opposing = nullptr;  // and the opponent's sword as this client sees it
    // Called before each piece of a frame with the game time the piece reaches, to move the hands
    // along a path.
    std::function<void(double)> m_Script;

private:
    // Runs one frame of exactly one physics step, the hands placed for the time the frame reaches,
    // unless the game clock is already ahead of the wall clock.
    void StepFrame() {
        const double frame = eng::Time::FixedStep();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_WallStart).count();
        if (eng::Time::Now() - m_GameStart + frame > wall) return;
        if (m_Script) m_Script(eng::Time::Now() + frame);
        PlaceHands();
        eng::Application::StepFrame(frame);
    }

    void PlaceHands() {
        m_Device->SetPose(eng::TrackedNode::LeftHand, m_Hands[0], m_Rotations[0]);
        m_Device->SetPose(eng::TrackedNode::RightHand, m_Hands[1], m_Rotations[1]);
    }

    std::array<eng::Vec3, 2> m_Hands{};  // device poses of the hands, in the play space
    std::array<eng::Quat, 2> m_Rotations{eng::Quat::Identity(), eng::Quat::Identity()};
    std::chrono::steady_clock::time_point m_WallStart;  // when the room began, on the wall clock
    double m_GameStart = 0.0;                           // and on the game clock (s)
};

}  // namespace qm::test
