// The grips the player's hand display asks of a held item: where the holding hand is shown, and
// where a second hand is shown on a two-handed grip.

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

bool NetworkSword::TryGetDisplayGrip(ItemPose& pose, Hand& hand) const {
    pose = ItemPose{GetTransform().Position(), GetTransform().Rotation()};
    hand = ViewHeldHand();
    // A hand sliding along a haft is not where the fixed grip would show it.
    if (!IsShield() && HeldItemRules::SlidingGrip(Def())) return false;
    return hand != Hand::None;
}

bool NetworkSword::TryGetSupportGrip(const PoseSnapshot& raw, ItemPose& pose, Hand& hand) const {
    pose = ItemPose{};
    hand = Hand::None;
    const SwordPhysicsFollower* f = follower.Get();
    if (!Strikes() || Borrowed() || !f) return false;
    const eng::Transform& t = GetTransform();
    const Vec3 itemPos = t.Position();
    const Quat itemRot = t.Rotation();
    if (IsOwner()) {
        if (!f->IsHeld() || !f->TwoHanded()) return false;
        const Hand support = f->SupportHand();
        // The owner's support hand sits where the follower keeps it: place it on the axis there.
        const Vec3 onAxis = itemPos + itemRot * Vec3(0.0f, f->SupportLocalY(), 0.0f);
        Vec3 at;
        Quat rotation;
        if (!HeldItemRules::SupportGripPose(Def(), f->BaseGrip(), itemPos, itemRot, onAxis, raw.HandRot(support), at,
                                            rotation)) {
            return false;
        }
        pose = ItemPose{at, rotation};
        hand = support;
        return true;
    }
    if (m_RemoteHeld == Hand::None) return false;
    const Hand other = m_RemoteHeld == Hand::Left ? Hand::Right : Hand::Left;
    if (!raw.Has(other == Hand::Left ? PoseFlags::LeftHolding : PoseFlags::RightHolding)) return false;
    if (const NetworkPlayer* player = Player()) {
        for (const NetworkSword* item : player->Items()) {
            if (item != this && item->ViewHeldHand() == other) return false;
        }
    }
    Vec3 at;
    Quat rotation;
    if (!HeldItemRules::SupportGripPose(Def(), f->BaseGrip(), itemPos, itemRot, raw.HandPos(other), raw.HandRot(other),
                                        at, rotation)) {
        return false;
    }
    pose = ItemPose{at, rotation};
    hand = other;
    return true;
}

}  // namespace qm
