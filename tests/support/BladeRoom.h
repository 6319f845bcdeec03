#pragma once
// Two fighters with longswords in a room on loopback in one process, with the real frame loop on
// the game clock: a server with its combat authority; a client whose own player is driven by the
// real headset rig on a scripted device and draws its sword with the rig's grip; and a second
// client whose scripted bot stands in front of the first, guarding with its own sword, so that the
// first client sees that blade only as the relayed copy it would see of any opponent's. A swing is
// laid out in game time, the hands are placed before every frame, and waits are on game time.
// Header-only.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "RigRoom.h"
#include "content/items/ContentTemplates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ref.h"
#include "game/combat/BladeModel.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLocalFeedback.h"

namespace qm::test {

inline constexpr float k_OpponentDistance = 1.3f;  // m in front of the player, within a sword's reach

class BladeRoom : public RigRoom {
protected:
    void SetUp() override {
        RigRoom::SetUp();
        if (HasFatalFailure()) return;
        RegisterContentTemplates();
        eng::NetSession& server = Server();
        m_Server = &server;
        const uint16_t port = JoinPort(server);
        eng::NetSession& mine = Client("fighter", port);
        m_Mine = &mine;
        eng::NetSession& theirs = Client("opponent", port);
        m_Theirs = &theirs;
        m_Human = &Spawn(server, mine.LocalClientId(), {0.0f, 0.0f, 0.0f}, 0.0f, false);
        m_Bot = &Spawn(server, theirs.LocalClientId(), {0.0f, 0.0f, k_OpponentDistance}, 180.0f, true);
        m_HumanSword = &Arm(server, mine.LocalClientId(), *m_Human);
        m_BotSword = OpponentHoldsShield()
                         ? &Arm(server, theirs.LocalClientId(), *m_Bot, templates::k_Shield, LoadoutSlot::Secondary)
                         : &Arm(server, theirs.LocalClientId(), *m_Bot);
        const std::vector<eng::Ref<eng::Component>> served{m_Human, m_Bot, m_HumanSword, m_BotSword};
        const eng::NetObjectId human = m_Human->NetId(), bot = m_Bot->NetId();
        const eng::NetObjectId humanSword = m_HumanSword->NetId(), botSword = m_BotSword->NetId();
        ScriptedPoseSource* body = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                NetworkPlayer* copy = CopyOn<NetworkPlayer>(theirs, bot);
                body = copy ? copy->Object().GetComponent<ScriptedPoseSource>() : nullptr;
                return body != nullptr || !StillServed(served);
            },
            k_RoomReady));
        ASSERT_TRUE(StillServed(served)) << "the server let a player or an item of the room go";
        // It stands on guard, facing the player's spot, and does not strike.
        body->targetProvider = nullptr;
        body->SetMode(ScriptedPoseSource::Mode::Guard);
        body->holdSword = !OpponentHoldsShield();
        body->holdShield = OpponentHoldsShield();
        ASSERT_TRUE(PumpUntil(
            [&] {
                m_Own = CopyOn<NetworkPlayer>(mine, human);
                m_Sword = CopyOn<NetworkSword>(mine, humanSword);
                m_Opposing = CopyOn<NetworkSword>(mine, botSword);
                NetworkSword* botSwordThere = CopyOn<NetworkSword>(theirs, botSword);
                return !StillServed(served) ||
                       (m_Own && m_Sword && m_Opposing && botSwordThere && m_Sword->Player() && m_Opposing->Player() &&
                        botSwordThere->OwnerHeldHand() != Hand::None && m_Opposing->Remote.Count() > 10);
            },
            k_RoomReady));
        ASSERT_TRUE(StillServed(served)) << "the server let a player or an item of the room go";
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

    // Where the clients join: the server's own port, or something standing between them.
    virtual uint16_t JoinPort(eng::NetSession& server) { return server.Port(); }

    // The opponent holds up a shield in its left hand rather than guarding with a sword.
    virtual bool OpponentHoldsShield() const { return false; }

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

    // Holds the drawn sword turned by `rotation` in the world, its blade point at `fraction` at a
    // world point. The rig places the hand's attach point a little apart from the tracked pose and
    // the follower lags a little, so the hand is moved again by what is left, `corrections` times;
    // the tracked pose that does it is returned.
    ItemPose HoldBladeAt(eng::Vec3 point, float fraction, const eng::Quat& rotation, int corrections = 4) {
        const SwordDefinition& def = m_Sword->Def();
        const GripPose& grip = m_Sword->follower->BaseGrip();
        const eng::Vec3 along =
            rotation * eng::Vec3(def.bladeOffset.x, def.bladeStartY + fraction * def.bladeLength, def.bladeOffset.y);
        ItemPose hand = SwordPhysicsFollower::HandPoseFor(ItemPose{point - along, rotation}, grip);
        const eng::Rigidbody* b = m_Sword->body.Get();
        for (int i = 0; i < corrections; ++i) {
            SetHandWorld(Hand::Right, hand.position, hand.rotation);
            PumpFor(0.4);
            hand.position += point - BladeModel::PointAt(b->Position(), b->Rotation(), def, fraction);
        }
        SetHandWorld(Hand::Right, hand.position, hand.rotation);
        PumpFor(0.4);
        return hand;
    }

    // The same with the hand square, turned by `turn` (in the world) from square.
    ItemPose HoldBladePointAt(eng::Vec3 point, float fraction, const eng::Quat& turn = eng::Quat::Identity()) {
        return HoldBladeAt(point, fraction, turn * m_Sword->follower->BaseGrip().rotation, 5);
    }

    eng::NetSession* m_Server = nullptr;
    eng::NetSession* m_Mine = nullptr;
    eng::NetSession* m_Theirs = nullptr;  // the opponent's client
    NetworkPlayer* m_Human = nullptr;      // the server's copy of the rig's player
    NetworkPlayer* m_Bot = nullptr;        // the server's copy of the opponent
    NetworkSword* m_HumanSword = nullptr;  // the server's copies of the two swords
    NetworkSword* m_BotSword = nullptr;
    NetworkPlayer* m_Own = nullptr;      // on the rig's client: the own player
    NetworkSword* m_Sword = nullptr;     // its sword, simulated here
    NetworkSword* m_Opposing = nullptr;  // and the opponent's sword as this client sees it
};

}  // namespace qm::test
