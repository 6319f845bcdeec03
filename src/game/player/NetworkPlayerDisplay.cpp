/*
 * Turns one pose snapshot into what is shown of a player. Display stores the snapshot as it came,
 * moves the hands of a copy to where they grip, solves the body from that copy, lays a live
 * knock-down over it and hands the result to the avatar. The other methods read the stored
 * snapshot rather than the corrected copy, and without one they return nothing or fall back to the
 * spawn or the object's transform. The tilt that Display leaves behind is what carries holstered
 * items down with a fallen body.
 */
#include <array>
#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/Knockdown.h"
#include "game/phys/NetworkProp.h"
#include "game/phys/PhysProp.h"
#include "game/player/AvatarView.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/rulings/HolsterPoses.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

// Every value but Left lands on the right hand, Hand::None included, so callers must sort out None
// first.
void SetHand(PoseSnapshot& s, Hand hand, const ItemPose& pose) {
    if (hand == Hand::Left) {
        s.leftPos = pose.position;
        s.leftRot = pose.rotation;
    } else {
        s.rightPos = pose.position;
        s.rightRot = pose.rotation;
    }
}

}  // namespace

// The sources write into s, holding and held one after another, and a later one overrides an
// earlier one: first the player's items, then either the local rig's gore, grabs and props, or the
// carried views and networked props of everybody else. A supply comes last and only closes the
// fingers.
void NetworkPlayer::Display(const PoseSnapshot& raw) {
    SetDisplayPose(raw);
    SetHasDisplayPose(true);
    // The body is solved from a copy whose hands sit where they grip.
    PoseSnapshot s = raw;
    // Per hand: whether its fingers close, and around what.
    std::array<bool, 2> holding{};
    std::array<eng::Transform*, 2> held{};
    // Without items the snapshot's flags decide whether the fingers close. With items they are not
    // read here; only the branch for players other than the local human adds them later.
    if (m_Items.empty()) {
        holding = {raw.Has(PoseFlags::LeftHolding), raw.Has(PoseFlags::RightHolding)};
    }
    for (NetworkSword* item : m_Items) {
        const Hand viewHand = item->ViewHeldHand();
        if (viewHand != Hand::None) {
            holding[static_cast<size_t>(Index(viewHand))] = true;
            held[static_cast<size_t>(Index(viewHand))] = &item->GetTransform();
        }
        ItemPose itemPose;
        Hand gripHand = Hand::None;
        if (item->TryGetDisplayGrip(itemPose, gripHand) && gripHand != Hand::None) {
            // Here the hand follows the item: its pose is worked out from where the item is shown
            // and how it is gripped, so the two do not drift apart.
            SetHand(s, gripHand, SwordPhysicsFollower::HandPoseFor(itemPose, item->GripOffset()));
        }
        ItemPose supportPose;
        Hand supportHand = Hand::None;
        // The support grip is tested against raw, not s, so the correction just made to the
        // gripping hand does not feed into it.
        if (item->TryGetSupportGrip(raw, supportPose, supportHand) && supportHand != Hand::None) {
            SetHand(s, supportHand, supportPose);
            holding[static_cast<size_t>(Index(supportHand))] = true;
            held[static_cast<size_t>(Index(supportHand))] = &item->GetTransform();
        }
    }
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (s_Local == this && IsLocalHuman() && rig != nullptr) {
        for (Hand hand : {Hand::Left, Hand::Right}) {
            const auto i = static_cast<size_t>(Index(hand));
            // Gore in the hand wins over a confirmed grab. A held prop, looked up below, replaces
            // either of them.
            if (eng::Transform* gore = rig->GoreHeld(hand)) {
                holding[i] = true;
                held[i] = gore;
            } else if (GrabbingWith(hand)) {
                holding[i] = true;
                held[i] = GrabbedView(hand);
            }
            bool support = false;
            PhysProp* prop = PhysProp::HeldBy(hand, support);
            if (prop == nullptr) continue;
            holding[i] = true;
            held[i] = &prop->GetTransform();
            ItemPose pose;
            // A supporting hand closes round the prop but stays where it was tracked; only the
            // main hand is moved to the prop's grip.
            if (!support && prop->TryGetHandPose(hand, pose)) SetHand(s, hand, pose);
        }
    } else {
        for (Hand hand : {Hand::Left, Hand::Right}) {
            const auto i = static_cast<size_t>(Index(hand));
            // A carried view only fills a hand that no item has taken.
            if (held[i] != nullptr) continue;
            if (eng::Transform* carried = CarriedView(hand)) {
                holding[i] = true;
                held[i] = carried;
            }
        }
        // The flags can close a hand for which no object is known; held then stays null.
        holding[0] = holding[0] || raw.Has(PoseFlags::LeftHolding);
        holding[1] = holding[1] || raw.Has(PoseFlags::RightHolding);
        // Both hands are tried for each prop, since one prop can be held with two. The loop walks
        // a copy, so a change to the list meanwhile cannot break it.
        for (NetworkProp* prop : std::vector<NetworkProp*>(NetworkProp::All())) {
            if (prop->Hold->holder != NetId()) continue;
            for (Hand hand : {Hand::Left, Hand::Right}) {
                ItemPose pose;
                if (!prop->TryGetHandPose(NetId(), hand, pose)) continue;
                SetHand(s, hand, pose);
                holding[static_cast<size_t>(Index(hand))] = true;
                held[static_cast<size_t>(Index(hand))] = &prop->GetTransform();
            }
        }
    }
    // A bandage roll or a strap in the hand keeps the fingers closed round it.
    const HealthState& health = Health.Value();
    if (health.SupplyIn(Hand::Left) != Supply::None) holding[0] = true;
    if (health.SupplyIn(Hand::Right) != Supply::None) holding[1] = true;

    // The order matters: Frame needs the feet of the freshly solved body, and Apply then changes
    // that same skeleton, so the frame has to be taken before it.
    BodySolver::Solve(s, m_Cfg.avatar, m_Skeleton);
    const KnockState knock = LiveKnock();
    const std::optional<KnockFrame> frame =
        Knockdown::Frame(knock, raw.time, m_Skeleton[Bone::FootL].position, m_Skeleton[Bone::FootR].position);
    // Set anew on each call, so the tilt ends with the knock-down. The pivot, turn and lift keep
    // old values after that and count only while m_Tilted is true.
    m_Tilted = frame.has_value();
    if (frame) {
        m_TiltPivot = frame->pivot;
        m_TiltTurn = frame->turn;
        m_TiltLift = frame->lift;
        Knockdown::Apply(m_Skeleton, knock, raw.time);
    }
    if (AvatarView* view = avatar.Get()) {
        view->Apply(m_Skeleton);
        view->SetHandPose(Hand::Left, raw.Grip(Hand::Left), raw.Trigger(Hand::Left), holding[0], held[0]);
        view->SetHandPose(Hand::Right, raw.Grip(Hand::Right), raw.Trigger(Hand::Right), holding[1], held[1]);
        UpdateCarried();
    }
}

// Null for a dead player or before the first pose. The first call in a frame builds the volumes
// and later ones with the same frame number get that build; the pointer leads to a member that the
// next build overwrites.
const BodyVolumes* NetworkPlayer::GetDisplayVolumes() {
    if (!m_HasDisplayPose || IsDead()) return nullptr;
    const auto frame = static_cast<int32_t>(eng::Time::FrameCount());
    if (m_VolumesFrame == frame) return &m_Volumes;
    // The pose as it came, without the grip corrections of the display.
    BodySolver::Solve(m_DisplayPose, m_Cfg.avatar, m_RawSkeleton);
    Knockdown::Apply(m_RawSkeleton, LiveKnock(), m_DisplayPose.time);
    m_Volumes.Build(m_RawSkeleton, m_Cfg.anatomy, Dismember.Value(), &m_Cfg.avatar);
    m_VolumesFrame = frame;
    return &m_Volumes;
}

// Only the yaw is used, so the frame stays upright however the body leans.
void NetworkPlayer::HipFrame(eng::Vec3& pelvis, eng::Quat& yawRot) const {
    float yaw = 0.0f;
    if (m_HasDisplayPose) {
        pelvis = m_DisplayPose.pelvisPos;
        yaw = m_DisplayPose.torsoYaw;
    } else {
        pelvis = Life->spawnPos + eng::k_Up * m_Cfg.avatar.StandingPelvisHeight();
        yaw = Life->spawnYaw;
    }
    yawRot = eng::AngleAxis(yaw, eng::k_Up);
}

ItemPose NetworkPlayer::HolsterPose(const NetworkSword* item) const {
    return HolsterPose(item, item != nullptr ? item->GetLoadoutSlot() : LoadoutSlot::Primary);
}

ItemPose NetworkPlayer::HolsterPose(const NetworkSword* item, LoadoutSlot slot) const {
    ItemPose pose = StandingHolsterPose(item, slot);
    if (!m_Tilted) return pose;
    // Holstered items go down with a knocked-down body.
    const HolsterPlace tilted =
        HolsterPoses::Tilted(HolsterPlace{pose.position, pose.rotation}, m_TiltPivot, m_TiltTurn, m_TiltLift);
    return ItemPose{tilted.position, tilted.rotation};
}

// A null item is placed like the configured default sword and never as a shield.
ItemPose NetworkPlayer::StandingHolsterPose(const NetworkSword* item, LoadoutSlot slot) const {
    eng::Vec3 pelvis;
    eng::Quat yawRot;
    HipFrame(pelvis, yawRot);
    // The same choice of source as in HipFrame, so position and yaw come from one pose.
    const float yaw = m_HasDisplayPose ? m_DisplayPose.torsoYaw : Life->spawnYaw;
    const SwordDefinition& def = item != nullptr ? item->Def() : m_Cfg.sword;
    const HolsterPlace place =
        HolsterPoses::Standing(pelvis, yaw, item != nullptr && item->IsShield(), def.holster, def.IsRanged(), slot);
    return ItemPose{place.position, place.rotation};
}

// Distances run from head to head, or from the object's position while this player has no pose
// yet. The result is empty when no living opponent of this session has been displayed.
std::optional<eng::Vec3> NetworkPlayer::NearestOpponentHead() const {
    const eng::Vec3 from = m_HasDisplayPose ? m_DisplayPose.headPos : GetTransform().Position();
    std::optional<eng::Vec3> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const NetworkPlayer* other : s_All) {
        // Copies held by another session of this process (its own among them) are no opponents.
        if (other == this || other->Session() != Session() || other->IsDead() || !other->HasDisplayPose()) continue;
        const float distance = eng::Length(other->DisplayPose().headPos - from);
        // Strictly nearer, so the first in spawn order wins a tie.
        if (!best || distance < bestDistance) {
            best = other->DisplayPose().headPos;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace qm
