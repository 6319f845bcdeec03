// Holding a held item on its owning peer: grabbing, a second supporting hand, letting go and
// throwing, disarms, parry stuns, recall to the holster and the grabs of scripted players.

#include <algorithm>

#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordCollisionGuard.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

using eng::Vec3;

namespace {

// Turns grab events and per-frame checks on the owning peer into calls on the item's
// SwordPhysicsFollower, which keeps the hold itself: mode, hands, support and grip shift. Select
// events enter through OnSelectEntered and OnSelectExited, which choose between a grab, a second
// hand, a handover and a release; on a peer that does not own the item they start or withdraw a
// pull request instead. OwnerUpdate then corrects the hold as hands fail, the support drifts or
// the item falls. OwnerReset is the common way back to the holster, and for a living scripted
// player it may lead straight into a new grab. m_Throw and m_NoGripUntil carry the throw and the
// regrip delay between these paths.
float Now() { return static_cast<float>(eng::Time::Now()); }

eng::Random& FlingRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x9E3779B97F4A7C15ull);
    return s_Random;
}

}  // namespace

// Null means either that the player is not resolved or that its pose source is of another kind;
// callers treat both as not scripted.
ScriptedPoseSource* NetworkSword::ScriptedSource() const {
    const NetworkPlayer* player = Player();
    return player ? dynamic_cast<ScriptedPoseSource*>(player->Source()) : nullptr;
}

bool NetworkSword::HandUsable(Hand hand) const {
    const NetworkPlayer* player = Player();
    return player && player->Dismember->HandUsable(hand);
}

void NetworkSword::Haptic(Hand hand, float amplitude, float seconds) const {
    const NetworkPlayer* player = Player();
    if (hand == Hand::None || !player) return;
    if (IPoseSource* source = player->Source()) source->SendHaptic(hand, amplitude, seconds);
}

void NetworkSword::OwnerUpdate(float dt) {
    SwordPhysicsFollower* f = follower.Get();
    NetworkPlayer* player = Player();
    if (!f || !player) return;
    f->TrackTarget();
    if (f->IsHeld()) {
        // The support hand counts toward the strength only while the grip is two-handed; otherwise
        // None is passed in its place.
        f->SetArmStrength(player->OwnerGripStrength(f->HeldHand(), f->TwoHanded() ? f->SupportHand() : Hand::None));
    } else {
        f->SetArmStrength(1.0f);
    }
    // The player may still be alive here: OwnerOnDeath then lets go of the item but leaves a
    // lodged blade where it is stuck.
    if (f->IsHeld() && !HandUsable(f->HeldHand())) OwnerOnDeath();
    // The hold is asked for again because the check above may just have ended it. Losing the
    // support or stretching it too far costs only the second hand, not the main grip.
    if (f->IsHeld() && f->TwoHanded() &&
        (!HandUsable(f->SupportHand()) || f->SupportSeparation() > m_Cfg.handling.supportBreakDistance)) {
        f->ClearSupport();
    }
    if (f->CurrentMode() == SwordPhysicsFollower::Mode::Holstered) f->SetHolsterPose(Holster());
    const eng::Rigidbody* b = body.Get();
    // Only a free item is brought back from below the fall limit; a held or holstered one is
    // placed by its hand or holster.
    if (f->CurrentMode() == SwordPhysicsFollower::Mode::Free && b && b->Position().y < HeldItemRules::k_FallLimit) {
        OwnerReset();
    }
    if (m_Throw.thrown && b) m_Throw.Step(eng::Length(b->Velocity()), dt, Now(), f->IsHeld());
    ScriptedPoseSource* source = ScriptedSource();
    if (source && !player->IsDead()) {
        const bool wanted = GetLoadoutSlot() == LoadoutSlot::Secondary ? source->holdShield : source->holdSword;
        if (wanted && f->CurrentMode() == SwordPhysicsFollower::Mode::Holstered) {
            TryScriptedGrab(*source);
        } else if (!wanted && f->IsHeld()) {
            // The grab attempt at the end of OwnerReset checks the same flag, so an item no longer
            // wanted stays in the holster.
            OwnerReset();
        }
    }
}

void NetworkSword::OnSelectEntered(eng::GrabInteractor& interactor) {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (!rig) return;
    const Hand hand = rig->HandOf(&interactor);
    eng::Transform* attach = interactor.HasAttachTransform() ? &interactor.AttachTransform() : rig->GetHandAttach(hand);
    if (!IsOwner()) {
        RequestPull(interactor, hand);
        return;
    }
    const NetworkPlayer* player = Player();
    // The regrip time belongs to the item, not to one hand. After a disarm at 20.0 s with a delay
    // of 0.5 s, selects by either hand are refused until 20.5 s.
    if (Borrowed() || !player || player->IsDead() || !HandUsable(hand) || Now() < m_NoGripUntil) return;
    const SwordPhysicsFollower* f = follower.Get();
    if (!f) return;
    // The holding hand selecting again renews its grab. A different hand can only become the
    // support, and is ignored if the item does not strike or two-handed holding is off.
    if (!f->IsHeld() || f->HeldHand() == hand) {
        OwnerGrab(attach, hand);
    } else if (Strikes() && m_Cfg.handling.twoHanded) {
        OwnerSupport(attach, hand);
    }
}

void NetworkSword::OwnerGrab(eng::Transform* attach, Hand hand) {
    SwordPhysicsFollower* f = follower.Get();
    if (!f) return;
    m_Throw.thrown = false;
    // On a sliding grip the hand holds where it took the haft, so its height in the item's own
    // space becomes the shift. Other grips clear the shift, or one from an earlier hold would
    // carry over.
    if (!IsShield() && HeldItemRules::SlidingGrip(Def()) && attach) {
        const float localY = GetTransform().InverseTransformPoint(attach->Position()).y;
        f->SetGripShift(HeldItemRules::GripShift(Def(), localY));
    } else {
        f->ResetGripShift();
    }
    f->Hold(attach, hand);
}

void NetworkSword::OwnerSupport(eng::Transform* attach, Hand hand) {
    SwordPhysicsFollower* f = follower.Get();
    if (!f || !attach) return;
    const float localY = GetTransform().InverseTransformPoint(attach->Position()).y;
    f->SetSupport(attach, hand, HeldItemRules::SupportHeight(Def(), localY));
    Haptic(hand, k_SupportHaptic, k_SupportHapticTime);
}

void NetworkSword::OnSelectExited(eng::GrabInteractor& interactor) {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    const Hand hand = rig ? rig->HandOf(&interactor) : Hand::None;
    if (!IsOwner()) {
        // Only the hand that asked for the pull withdraws it; the other hand's exit leaves the
        // request waiting.
        if (m_PullRequested > 0.0f && hand == m_PullHand) m_PullRequested = -1.0f;
        return;
    }
    SwordPhysicsFollower* f = follower.Get();
    if (!f) return;
    if (f->TwoHanded() && hand == f->SupportHand()) {
        f->ClearSupport();
        return;
    }
    if (hand != f->HeldHand() || hand == Hand::None) return;
    eng::Transform* supportAttach = f->SupportAttach();
    const Hand support = f->SupportHand();
    // A usable support hand takes over as the holding hand, so the item does not drop. A lent item
    // is never passed on this way: letting go of it leads to its return.
    if (f->TwoHanded() && !Borrowed() && supportAttach && Player() && HandUsable(support)) {
        OwnerGrab(supportAttach, support);
        return;
    }
    OwnerLetGo();
    if ((Borrowed() || m_PullRequested > 0.0f) && !m_ReturnSent) ReturnToOwner();
}

void NetworkSword::OwnerLetGo() {
    SwordPhysicsFollower* f = follower.Get();
    if (!f) return;
    f->Release();
    const eng::Rigidbody* b = body.Get();
    if (IsShield() || !Def().throwable || !b || b->IsKinematic()) return;
    // The speed limit itself counts as a throw: with a minimum of 3 m/s, a release at 3.0 starts
    // one and a release at 2.9 is a plain drop.
    if (eng::Length(b->Velocity()) >= Def().minThrowSpeed) m_Throw.Throw(Now());
}

void NetworkSword::OnContact(const eng::Collision& collision) {
    if (!IsOwner() || !m_Throw.thrown || !collision.otherCollider) return;
    // Contacts with colliders on other layers do not count as a touch for the throw.
    if (collision.otherCollider->Object().Layer() == Layers::Default) m_Throw.Touched(Now());
}

void NetworkSword::OwnerDisarm(Hand struck, Vec3 blow) {
    SwordPhysicsFollower* f = follower.Get();
    if (!IsOwner() || Borrowed() || !f || !f->IsHeld()) return;
    const float regrip = m_Cfg.handling.disarmRegripDelay;
    // A blow to the support hand costs only the support, and the main hand keeps the item. A blow
    // to a hand that is neither holding nor supporting changes nothing.
    if (f->TwoHanded() && struck == f->SupportHand()) {
        f->ClearSupport();
        m_NoGripUntil = Now() + regrip;
        Haptic(struck, 1.0f, 0.15f);
        return;
    }
    if (struck != f->HeldHand()) return;
    m_NoGripUntil = Now() + regrip;
    Haptic(struck, 1.0f, 0.2f);
    if (eng::Transform* supportAttach = f->SupportAttach(); f->TwoHanded() && supportAttach) {
        // This handover calls OwnerGrab directly, so the regrip delay just set does not stop it;
        // that delay is checked only for new selects.
        OwnerGrab(supportAttach, f->SupportHand());
        return;
    }
    f->Release();
    // A blade stuck in a body is only let go of: the blow that tore it from the hand does not also
    // tear it out of the flesh.
    if (const SwordLodge* l = lodge.Get(); l && l->IsLodged()) return;
    m_Throw.thrown = false;
    eng::Rigidbody* b = body.Get();
    if (!b || b->IsKinematic()) return;
    b->AddForce(HeldItemRules::DisarmImpulse(blow, b->Mass()), eng::ForceMode::Impulse);
    // The random vector is at most 1 long, so k_FlingSpin is the upper bound of the spin impulse.
    b->AddTorque(FlingRandom().InsideUnitSphere() * HeldItemRules::k_FlingSpin, eng::ForceMode::Impulse);
}

void NetworkSword::OwnerParryStun(Vec3 dir) {
    SwordPhysicsFollower* f = follower.Get();
    if (!IsOwner() || !f) return;
    f->Weaken(m_Cfg.handling.parryStunStrength, m_Cfg.combat.parryStunDuration);
    // A shield is pushed twice as hard: a parryImpulse of 4 gives 8.
    const float push = m_Cfg.handling.parryImpulse * (IsShield() ? 2.0f : 1.0f);
    // A direction of almost no length cannot be normalized meaningfully, so the push becomes zero;
    // the weakened arm and the haptic pulse still apply.
    const Vec3 impulse = eng::Length(dir) <= k_MinParryDirection ? eng::k_Zero3 : eng::Normalized(dir) * push;
    f->AddImpulse(impulse);
    const NetworkPlayer* player = Player();
    if (f->HeldHand() != Hand::None && player && player->Source()) {
        Haptic(f->HeldHand(), m_Cfg.handling.parryHaptic.x, m_Cfg.handling.parryHaptic.y);
    }
}

void NetworkSword::OwnerOnDeath() {
    if (!IsOwner()) return;
    CancelSelection();
    if (SwordPhysicsFollower* f = follower.Get()) f->Release();
    m_Throw.thrown = false;
    // A living player's item stays stuck where it is.
    const NetworkPlayer* player = Player();
    if (SwordLodge* l = lodge.Get(); l && (!player || player->IsDead())) l->Release(false);
}

void NetworkSword::OwnerReset() {
    NetworkPlayer* player = Player();
    SwordPhysicsFollower* f = follower.Get();
    if (!IsOwner() || !player || !f) return;
    // The lodging ends before the item is holstered, so that it is not still bound to a body when
    // it moves.
    if (SwordLodge* l = lodge.Get()) l->Release(false);
    CancelSelection();
    m_Throw.thrown = false;
    f->ResetGripShift();
    f->Holster(Holster());
    // The item jumps to its holster, so the trail, the previous sample and the guard's history are
    // dropped; kept, they would join positions from before and after the jump into one motion.
    Trail.clear();
    m_HasPrevOwnSample = false;
    if (SwordCollisionGuard* g = guard.Get()) g->ResetHistory();
    ScriptedPoseSource* source = ScriptedSource();
    if (source && !player->IsDead()) TryScriptedGrab(*source);
}

void NetworkSword::OwnerRecall() {
    const SwordPhysicsFollower* f = follower.Get();
    // A held item ignores the recall.
    if (IsOwner() && f && !f->IsHeld()) OwnerReset();
}

void NetworkSword::OwnerRigJumped(const eng::Quat& r, Vec3 t) {
    if (SwordPhysicsFollower* f = follower.Get(); IsOwner() && f) f->ApplyRigJump(r, t);
}

void NetworkSword::OwnerHeldBy(Vec3 anchor, std::optional<float> localY, float force) {
    SwordPhysicsFollower* f = follower.Get();
    if (IsOwner() && f && f->IsHeld() && !Borrowed()) f->HoldBy(anchor, localY, force);
}

void NetworkSword::TryScriptedGrab(ScriptedPoseSource& source) {
    SwordPhysicsFollower* f = follower.Get();
    if (!f) return;
    const bool secondary = GetLoadoutSlot() == LoadoutSlot::Secondary;
    const Hand hand = secondary ? Hand::Left : Hand::Right;
    const bool wanted = secondary ? source.holdShield : source.holdSword;
    // Grabs at once without a select event. The secondary slot goes to the left hand and any other
    // slot to the right; if that hand is unusable, the item stays as it is.
    if (wanted && HandUsable(hand)) f->Hold(source.GetHandAttach(hand), hand);
}

}  // namespace qm
