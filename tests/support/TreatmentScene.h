#pragma once
// A room on loopback in one process with the real frame loop on the game clock: a server with its
// combat authority, a client whose own player is driven by the real headset rig on a scripted
// device, and a scripted bot standing a step in front of it that the same client owns, so that
// what the server tells the bot's owner travels over the network too. The test moves the rig's
// hands in the world and closes and opens their grips; the hands' requests travel over the
// network as a player's would. Header-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RigRoom.h"
#include "game/body/pose/BodySolver.h"
#include "game/player/ScriptedPoseSource.h"

namespace qm::test {

inline constexpr float k_BotDistance = 0.75f;  // m in front of the player, near enough for a hand on its wrists

class TreatmentTest : public RigRoom {
protected:
    void SetUp() override {
        RigRoom::SetUp();
        if (HasFatalFailure()) return;
        eng::NetSession& server = Server();
        m_ServerSession = &server;
        eng::NetSession& client = Client("owner", server.Port());
        m_Bot = &Spawn(server, client.LocalClientId(), {0.0f, 0.0f, k_BotDistance}, 180.0f, true);
        const eng::NetObjectId bot = m_Bot->NetId();
        ScriptedPoseSource* body = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            m_BotView = CopyOn<NetworkPlayer>(client, bot);
            body = m_BotView ? m_BotView->Object().GetComponent<ScriptedPoseSource>() : nullptr;
            return body != nullptr;
        }));
        // It stands still, facing the player's spot, rather than turning after whoever comes near.
        body->targetProvider = nullptr;
        m_Human = &Spawn(server, client.LocalClientId(), {0.0f, 0.0f, 0.0f}, 0.0f, false);
        const std::vector<eng::Ref<eng::Component>> served{m_Human, m_Bot};
        const eng::NetObjectId human = m_Human->NetId();
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (!StillServed(served)) return true;
                m_Own = CopyOn<NetworkPlayer>(client, human);
                m_BotView = CopyOn<NetworkPlayer>(client, bot);
                return m_Own && m_BotView && m_Own->HasDisplayPose() && m_BotView->HasDisplayPose() &&
                       HasPose(*m_Human) && HasPose(*m_Bot);
            },
            k_RoomReady));
        ASSERT_TRUE(StillServed(served)) << "the server let a player of the room go";
        ASSERT_EQ(NetworkPlayer::Local(), m_Own);
        PumpFor(0.3);  // the body estimate settles
    }

    float HandsAhead() const override { return 0.25f; }
    // The bones carry the wound sites the hands press on.
    bool AvatarsHaveBones() const override { return true; }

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

    // Moves the rig's hand to a world point over `seconds` of game time, as a real hand would
    // travel, and lets it rest there a moment.
    void MoveHand(Hand hand, eng::Vec3 world, double seconds = 0.3) {
        const auto i = static_cast<size_t>(HandIndex(hand));
        const eng::Transform& space = m_Rig->origin.Get()->GetTransform();
        const eng::Vec3 from = m_Hands[i];
        const eng::Vec3 to = space.InverseTransformPoint(world);
        const double start = eng::Time::Now();
        m_Script = [this, i, from, to, start, seconds](double now) {
            const float k = static_cast<float>(std::clamp((now - start) / seconds, 0.0, 1.0));
            m_Hands[i] = from + (to - from) * k;
        };
        PumpFor(seconds);
        m_Script = nullptr;
        m_Hands[i] = to;
        PumpFor(0.15);  // the hand filters and the server's history catch up
    }

    eng::Vec3 RigHand(Hand hand) const { return m_Rig->GetHand(hand).position; }

    eng::NetSession* m_ServerSession = nullptr;
    NetworkPlayer* m_Human = nullptr;    // the server's copy of the rig's player
    NetworkPlayer* m_Own = nullptr;      // the owner's copy, driven by the rig
    NetworkPlayer* m_Bot = nullptr;      // the server's copy of the bot
    NetworkPlayer* m_BotView = nullptr;  // the bot's owner copy, on the client
};

}  // namespace qm::test
