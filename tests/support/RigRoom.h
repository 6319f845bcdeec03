#pragma once
// A room on loopback in one process with the real frame loop, run on the game clock: a server with
// its combat authority and the rig of a client, whose own player is driven by the real headset rig
// on a scripted device; the rooms built on it bring in the peers and the players. Every frame is
// one physics step long and the sessions count the same seconds as the game, so each run sees the
// same frames and steps however slow its frames are, and a wait is told in game time. The hands
// are placed before every frame, moved along a path laid out in game time when one is set.
// Header-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/replication/NetFixture.h"
#include "content/RigTemplate.h"
#include "content/items/ContentTemplates.h"
#include "engine/audio/Microphone.h"
#include "engine/interaction/PlaySpace.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/config/GameConfig.h"
#include "game/core/Enums.h"
#include "game/core/Layers.h"
#include "game/net/clock/NetClockComponent.h"
#include "game/player/AvatarView.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"
#include "game/weapons/NetworkSword.h"
#include "game/voice/PlayerVoice.h"

namespace qm::test {

inline constexpr const char* k_RigRoomPlayer = "rig-room-player";
inline constexpr const char* k_RigRoomMicrophone = "rig-room-microphone";
inline constexpr float k_RoomStep = 1.0f / 90.0f;  // s, the game's physics step and every frame of a room
inline constexpr double k_RoomReady = 10.0;        // s of game time the peers may take to see each other

class RigRoom : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GameConfig::SetInstance(Config());
        eng::Time::SetFixedStep(k_RoomStep);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        auto device = std::make_unique<eng::ScriptedDevice>();
        m_Device = device.get();
        eng::TrackingSystem::Install(std::move(device));
        m_Device->SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity());
        m_Hands[0] = {-0.25f, 1.05f, HandsAhead()};
        m_Hands[1] = {0.25f, 1.05f, HandsAhead()};
        PlaceHands();
        RegisterRigTemplate();
        // An owner's voice captures a microphone that is fed nothing, never this machine's own.
        if (PlayersHaveVoices()) eng::Microphone::AddFedDevice(k_RigRoomMicrophone);
        eng::GameObject* rig = eng::Templates::Instantiate(k_RigTemplate, eng::Vec3(0.0f), eng::Quat::Identity());
        ASSERT_NE(rig, nullptr);
        m_Rig = rig->GetComponent<LocalPlayerRig>();
        ASSERT_NE(m_Rig, nullptr);
        eng::Templates::Register(k_RigRoomPlayer, [bones = AvatarsHaveBones(), voices = PlayersHaveVoices()](
                                                      eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            AvatarView& view = root.AddComponent<AvatarView>();
            player.avatar = &view;
            if (voices) root.AddComponent<PlayerVoice>().player = &player;
            if (!bones) return;
            for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
                view.bones[i] =
                    &eng::GameObject::Create(std::string(CombatNames::Of(static_cast<Bone>(i))), &root.GetTransform());
            }
        });

        eng::GameObject& rules = eng::GameObject::Create("Rules");
        m_Combat = &rules.AddComponent<ServerCombat>();
        rules.AddComponent<NetClockComponent>();
        RunOnGameClock(k_RoomStep, [this] { StepFrame(); });
    }

    void TearDown() override {
        // The frames go on while the sessions close: the goodbyes' linger is counted on their clock.
        m_Script = nullptr;
        NetTest::TearDown();
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    // The settings of the room.
    virtual GameConfig Config() const { return GameConfig::CreateDefault(); }
    // How far in front of the body the hands are held at the start (m).
    virtual float HandsAhead() const { return 0.2f; }
    // Every copy of a player carries the bone objects that the game's player template gives an
    // avatar, for what hangs from a bone: wounds, pressing hands, stuck blades.
    virtual bool AvatarsHaveBones() const { return false; }
    // Every player carries a voice beside it, as the game's player template gives one.
    virtual bool PlayersHaveVoices() const { return false; }

    // A player of the room, spawned by the server for its owner.
    NetworkPlayer& Spawn(eng::NetSession& server, eng::ClientId owner, eng::Vec3 at, float yaw, bool bot,
                         uint16_t lifeId = 1) {
        eng::NetEntity* object = server.Instantiate(k_RigRoomPlayer, at, eng::Euler(0.0f, yaw, 0.0f));
        EXPECT_NE(object, nullptr);
        NetworkPlayer& player = *object->GetComponent<NetworkPlayer>();
        player.IsBot.Set(bot);
        PlayerLifeState life;
        life.lifeId = lifeId;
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

    // Whether the server still holds all of these. It may let a player or an item go while the
    // peers come together, and frees it then: a set-up waits on ids and checks through handles.
    static bool StillServed(const std::vector<eng::Ref<eng::Component>>& served) {
        return std::all_of(served.begin(), served.end(), [](const eng::Ref<eng::Component>& item) { return !!item; });
    }

    template <class T>
    static T* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // Puts the hand's attach point at a world pose at once. The attach point sits where the rig
    // puts it from the tracked pose, so the tracked pose is moved by what lies between them now.
    void SetHandWorld(Hand hand, eng::Vec3 world, const eng::Quat& rotation) {
        const eng::Transform& space = m_Rig->origin.Get()->GetTransform();
        const eng::Transform* attach = m_Rig->GetHandAttach(hand);
        const auto i = static_cast<size_t>(HandIndex(hand));
        const eng::Quat tracked = space.Rotation() * m_Rotations[i];
        const eng::Quat turn = attach ? eng::Inverse(tracked) * attach->Rotation() : eng::Quat::Identity();
        const eng::Vec3 offset =
            attach ? eng::Inverse(tracked) * (attach->Position() - space.TransformPoint(m_Hands[i])) : eng::Vec3(0.0f);
        const eng::Quat want = rotation * eng::Inverse(turn);
        m_Hands[i] = space.InverseTransformPoint(world - want * offset);
        m_Rotations[i] = eng::Inverse(space.Rotation()) * want;
    }

    void Grip(Hand hand, float value) {
        m_Device->SetControl(hand == Hand::Left ? eng::InputControl::LeftGrip : eng::InputControl::RightGrip, value);
    }

    eng::ScriptedDevice* m_Device = nullptr;
    LocalPlayerRig* m_Rig = nullptr;
    ServerCombat* m_Combat = nullptr;
    // Called before each frame with the game time the frame reaches, to move the hands along a path.
    std::function<void(double)> m_Script;
    std::array<eng::Vec3, 2> m_Hands{};  // device poses of the hands, in the play space
    std::array<eng::Quat, 2> m_Rotations{eng::Quat::Identity(), eng::Quat::Identity()};

private:
    // One frame of exactly one physics step, the hands placed for the time the frame reaches.
    void StepFrame() {
        if (m_Script) m_Script(eng::Time::Now() + k_RoomStep);
        PlaceHands();
        eng::Application::StepFrame(k_RoomStep);
    }

    void PlaceHands() {
        m_Device->SetPose(eng::TrackedNode::LeftHand, m_Hands[0], m_Rotations[0]);
        m_Device->SetPose(eng::TrackedNode::RightHand, m_Hands[1], m_Rotations[1]);
    }
};

}  // namespace qm::test
