#pragma once
// A room on loopback in one process with the real frame loop: a server with its combat authority, a
// client whose own player is driven by the real headset rig on a scripted device, and a scripted bot
// standing a step in front of it that the same client owns, so that what the server tells the bot's
// owner travels over the network too. Frames are stepped with the real time that has
// passed, so the game's clock, the network clock and the server's clock agree. The test moves the
// rig's hands in the world and closes and opens their grips; the hands' requests travel over the
// network as a player's would. Header-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "../engine/replication/NetFixture.h"
#include "content/RigTemplate.h"
#include "engine/interaction/PlaySpace.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/body/pose/BodySolver.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/net/clock/NetClockComponent.h"
#include "game/player/AvatarView.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"

namespace qm::test {

inline constexpr const char* k_TreatedPlayer = "treatment-test-player";
inline constexpr float k_BotDistance = 0.75f;    // m in front of the player, near enough for a hand on its wrists
inline constexpr double k_MaxTreatFrame = 0.05;  // s; a longer pause is stepped as this

class TreatmentTest : public eng::test::NetTest {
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
        m_Hands[0] = {-0.25f, 1.05f, 0.25f};
        m_Hands[1] = {0.25f, 1.05f, 0.25f};
        PlaceHands();
        RegisterRigTemplate();
        eng::GameObject* rig = eng::Templates::Instantiate(k_RigTemplate, eng::Vec3(0.0f), eng::Quat::Identity());
        ASSERT_NE(rig, nullptr);
        m_Rig = rig->GetComponent<LocalPlayerRig>();
        ASSERT_NE(m_Rig, nullptr);
        eng::Templates::Register(k_TreatedPlayer, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            AvatarView& view = root.AddComponent<AvatarView>();
            player.avatar = &view;
            // The bones that carry the wound sites the hands press on.
            for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
                view.bones[i] =
                    &eng::GameObject::Create(std::string(CombatNames::Of(static_cast<Bone>(i))), &root.GetTransform());
            }
        });

        eng::GameObject& rules = eng::GameObject::Create("Rules");
        m_Combat = &rules.AddComponent<ServerCombat>();
        rules.AddComponent<NetClockComponent>();
        m_Last = std::chrono::steady_clock::now();
        m_AlsoPump = [this] {
            const auto now = std::chrono::steady_clock::now();
            const double delta = std::chrono::duration<double>(now - m_Last).count();
            m_Last = now;
            PlaceHands();
            eng::Application::StepFrame(std::clamp(delta, 0.001, k_MaxTreatFrame));
        };

        eng::NetSession& server = Server();
        m_ServerSession = &server;
        eng::NetSession& client = Client("owner", server.Port());
        m_Bot = &Spawn(server, client.LocalClientId(), {0.0f, 0.0f, k_BotDistance}, 180.0f, true);
        ScriptedPoseSource* body = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            m_BotView = CopyOn(client, m_Bot->NetId());
            body = m_BotView ? m_BotView->Object().GetComponent<ScriptedPoseSource>() : nullptr;
            return body != nullptr;
        }));
        // It stands still, facing the player's spot, rather than turning after whoever comes near.
        body->targetProvider = nullptr;
        m_Human = &Spawn(server, client.LocalClientId(), {0.0f, 0.0f, 0.0f}, 0.0f, false);
        ASSERT_TRUE(PumpUntil(
            [&] {
                m_Own = CopyOn(client, m_Human->NetId());
                m_BotView = CopyOn(client, m_Bot->NetId());
                return m_Own && m_BotView && m_Own->HasDisplayPose() && m_BotView->HasDisplayPose() &&
                       HasPose(*m_Human) && HasPose(*m_Bot);
            },
            10.0));
        ASSERT_EQ(NetworkPlayer::Local(), m_Own);
        PumpFor(0.3);  // the body estimate settles
    }

    void TearDown() override {
        m_AlsoPump = nullptr;
        NetTest::TearDown();
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    // The settings of the room.
    virtual GameConfig Config() const { return GameConfig::CreateDefault(); }

    NetworkPlayer& Spawn(eng::NetSession& server, eng::ClientId owner, eng::Vec3 at, float yaw, bool bot) {
        eng::NetEntity* object = server.Instantiate(k_TreatedPlayer, at, eng::Euler(0.0f, yaw, 0.0f));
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

    static NetworkPlayer* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<NetworkPlayer>() : nullptr;
    }

    // The server holds an accepted pose of the player.
    bool HasPose(const NetworkPlayer& player) const {
        const CombatSimulation* sim = m_Combat->Simulation();
        if (!sim) return false;
        const auto body = sim->Combatants().find(player.CombatId());
        return body != sim->Combatants().end() && body->second.body.HasData();
    }

    PoseSnapshot LatestPose(const NetworkPlayer& player) const {
        return m_Combat->Simulation()->Combatants().at(player.CombatId()).body.Latest();
    }

    // Where a bone-local point of the player lies in the world by the server's newest pose.
    eng::Vec3 ServerPoint(const NetworkPlayer& player, Bone bone, eng::Vec3 local) const {
        Skeleton skeleton;
        BodySolver::Solve(LatestPose(player), GameConfig::Instance().avatar, skeleton);
        return skeleton[bone].position + skeleton[bone].rotation * local;
    }

    const ServerCombat::PlayerState& ServerState(const NetworkPlayer& player) const {
        return m_Combat->Players().at(player.CombatId());
    }

    // Moves the rig's hand to a world point over `seconds`, as a real hand would travel.
    void MoveHand(Hand hand, eng::Vec3 world, double seconds = 0.3) {
        const size_t i = hand == Hand::Left ? 0 : 1;
        const eng::Transform& space = m_Rig->origin.Get()->GetTransform();
        const eng::Vec3 from = m_Hands[i];
        const eng::Vec3 to = space.InverseTransformPoint(world);
        const auto start = std::chrono::steady_clock::now();
        PumpUntil([&] {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const float k = static_cast<float>(std::min(t / seconds, 1.0));
            m_Hands[i] = from + (to - from) * k;
            return k >= 1.0f;
        });
        PumpFor(0.15);  // the hand filters and the server's history catch up
    }

    void Grip(Hand hand, float value) {
        m_Device->SetControl(hand == Hand::Left ? eng::InputControl::LeftGrip : eng::InputControl::RightGrip, value);
    }

    eng::Vec3 RigHand(Hand hand) const { return m_Rig->GetHand(hand).position; }

    eng::ScriptedDevice* m_Device = nullptr;
    LocalPlayerRig* m_Rig = nullptr;
    ServerCombat* m_Combat = nullptr;
    eng::NetSession* m_ServerSession = nullptr;
    NetworkPlayer* m_Human = nullptr;    // the server's copy of the rig's player
    NetworkPlayer* m_Own = nullptr;      // the owner's copy, driven by the rig
    NetworkPlayer* m_Bot = nullptr;      // the server's copy of the bot
    NetworkPlayer* m_BotView = nullptr;  // the bot's owner copy, on the client

private:
    void PlaceHands() {
        m_Device->SetPose(eng::TrackedNode::LeftHand, m_Hands[0], eng::Quat::Identity());
        m_Device->SetPose(eng::TrackedNode::RightHand, m_Hands[1], eng::Quat::Identity());
    }

    std::array<eng::Vec3, 2> m_Hands{};  // device poses of the hands, in the play space
    std::chrono::steady_clock::time_point m_Last;
};

}  // namespace qm::test
