#pragma once
// The blade room made ready for blades in bodies: the opponent keeps its sword in its holster and
// the two swords pass through each other, so that only the bodies meet the blades. It finds the
// opponent's client and the volumes of the opponent's body as the rig's client shows them, and
// sweeps the hand holding the drawn sword in game time. Header-only.

#include <gtest/gtest.h>

#include <algorithm>

#include "BladeRoom.h"
#include "game/combat/BodyVolumes.h"

namespace qm::test {

class LodgeRoom : public BladeRoom {
protected:
    void SetUp() override {
        BladeRoom::SetUp();
        if (HasFatalFailure()) return;
        ScriptedPoseSource* body = BotSource();
        ASSERT_NE(body, nullptr);
        body->holdSword = false;
        body->SetMode(ScriptedPoseSource::Mode::Idle);
        KeepItemsApart(*m_HumanSword, *m_BotSword);
        PumpFor(0.4);  // the opponent's sword goes back to its holster
    }

    // A wound hangs from a bone of the avatar.
    bool AvatarsHaveBones() const override { return true; }

    // The opponent's client.
    eng::NetSession* Theirs() const {
        for (NetworkSword* item : NetworkSword::All()) {
            eng::NetSession* session = item->Session();
            if (item->NetId() == m_BotSword->NetId() && session != m_Mine && !session->IsServer()) return session;
        }
        return nullptr;
    }

    ScriptedPoseSource* BotSource() const {
        eng::NetSession* theirs = Theirs();
        NetworkPlayer* bot = theirs ? CopyOn<NetworkPlayer>(*theirs, m_Bot->NetId()) : nullptr;
        return bot ? bot->Object().GetComponent<ScriptedPoseSource>() : nullptr;
    }

    // The opponent as the rig's client shows it.
    NetworkPlayer* BotHere() const { return CopyOn<NetworkPlayer>(*m_Mine, m_Bot->NetId()); }

    // The posed hit volume of a bone of a player's displayed body.
    static const WorldShape* VolumeOf(NetworkPlayer& player, Bone bone) {
        const BodyVolumes* volumes = player.GetDisplayVolumes();
        const auto& defs = GameConfig::Instance().anatomy.volumes;
        if (!volumes) return nullptr;
        for (size_t j = 0; j < defs.size() && j < volumes->regions.size(); ++j) {
            if (defs[j].bone == bone) return &volumes->regions[j];
        }
        return nullptr;
    }

    // Moves the right hand in a straight line at `speed` m/s of game time, keeping its turn.
    void SweepHand(const ItemPose& from, eng::Vec3 to, float speed) {
        const double start = eng::Time::Now();
        const float length = eng::Distance(from.position, to);
        m_Script = [this, from, to, start, length, speed](double now) {
            const float k = std::min(static_cast<float>(now - start) * speed / std::max(length, 1e-4f), 1.0f);
            SetHandWorld(Hand::Right, from.position + (to - from.position) * k, from.rotation);
        };
    }
};

}  // namespace qm::test
