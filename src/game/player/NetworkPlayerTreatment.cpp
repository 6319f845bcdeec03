// The local human treats himself with his hands. Two pouches hang on the belt, bandages on the left
// and tourniquets on the right; a free hand that closes at a pouch takes one supply and opening it
// puts the supply back. A hand closed on a wound presses it: a bare hand slows the bleeding, a held
// bandage or tourniquet is applied once pressed long enough. The client only says where the hands
// are and what they do; the server decides every effect and publishes it in the health.

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/player/AvatarView.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/session/DedicatedServer.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

constexpr float k_PouchPulse = 0.25f;  // a hand arriving at a pouch
constexpr float k_PouchPulseTime = 0.03f;
constexpr float k_TakePulse = 0.5f;  // asking for a supply
constexpr float k_TakePulseTime = 0.05f;
constexpr float k_EmptyToast = 1.8f;  // s
constexpr float k_BleedHintToast = 6.0f;
constexpr float k_BareHandToast = 5.0f;
constexpr float k_BandagedPulse = 0.7f;
constexpr float k_BandagedPulseTime = 0.12f;
constexpr float k_StumpToast = 5.0f;
constexpr float k_BandagedToast = 2.5f;
constexpr float k_MinTreatTime = 0.5f;         // s; shorter treatment times still pace the pulses as this
constexpr float k_PressPulseBase = 0.35f;      // s between pressing pulses of a bare hand
constexpr float k_PressPulseQuicken = 0.23f;   // s taken off at full progress
constexpr float k_PressPulseAmplitude = 0.2f;  // of a bare hand
constexpr float k_PressPulseGain = 0.4f;       // added at full progress
constexpr float k_PressPulseTime = 0.05f;

float Now() { return static_cast<float>(eng::Time::Now()); }

}  // namespace

bool NetworkPlayer::HoldsItem(Hand hand) const {
    if (hand == Hand::None) return false;
    for (const NetworkSword* item : m_Items) {
        if (item->OwnerHeldHand() == hand || item->OwnerSupportHand() == hand) return true;
    }
    return false;
}

bool NetworkPlayer::HandOccupied(Hand hand) const {
    if (hand == Hand::None) return false;
    const size_t i = static_cast<size_t>(Index(hand));
    return Health->SupplyIn(hand) != Supply::None || !m_Grab[i].target.IsEmpty() || Now() - m_Claim[i] < k_ClaimFor;
}

bool NetworkPlayer::PressingWound(Hand hand) const { return m_Pressing[static_cast<size_t>(Index(hand))] > 0.0f; }

bool NetworkPlayer::PouchAt(eng::Vec3 p, Supply& kind) const {
    kind = Supply::None;
    if (!m_HasDisplayPose) return false;
    const AnatomyConfig& anatomy = m_Cfg.anatomy;
    const AvatarView* view = avatar.Get();
    const eng::Transform* pelvis = view ? view->BoneTransform(Bone::Pelvis) : nullptr;
    // Without a posed body the pouches hang where the shown pose puts the belt.
    const eng::Vec3 bandage = pelvis ? pelvis->TransformPoint(anatomy.bandagePouch)
                                     : ServerCombat::PouchPosition(m_DisplayPose, anatomy.bandagePouch);
    const eng::Vec3 tourniquet = pelvis ? pelvis->TransformPoint(anatomy.tourniquetPouch)
                                        : ServerCombat::PouchPosition(m_DisplayPose, anatomy.tourniquetPouch);
    const float toBandage = eng::Length(p - bandage);
    const float toTourniquet = eng::Length(p - tourniquet);
    if (!(std::min(toBandage, toTourniquet) <= anatomy.supplyReach)) return false;
    kind = toBandage <= toTourniquet ? Supply::Bandage : Supply::Tourniquet;
    return true;
}

void NetworkPlayer::OnFrame() {
    if (s_Local != this || !IsLocalHuman() || !IsSpawned()) return;
    if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) UpdateHands(*rig);
}

void NetworkPlayer::UpdateHands(LocalPlayerRig& rig) {
    const float now = Now();
    const bool alive = !IsDead();
    for (const Hand hand : {Hand::Left, Hand::Right}) {
        const size_t i = static_cast<size_t>(Index(hand));
        // Hysteresis: a closed hand stays closed through a loosening grip.
        const float grip = rig.GetFingerInput(hand).grip;
        const bool wasDown = m_GripDown[i];
        const bool down = wasDown ? grip > k_GripDownToUp : grip > k_GripUpToDown;
        const bool pressed = down && !wasDown;
        const bool released = !down && wasDown;
        m_GripDown[i] = down;
        const eng::Vec3 p = rig.GetHand(hand).position;
        const bool freeHand = Health->SupplyIn(hand) == Supply::None && !HoldsItem(hand);

        Supply kind = Supply::None;
        const bool atPouch =
            !down && alive && rig.ControlsEnabled() && rig.HandUsable(hand) && freeHand && PouchAt(p, kind);
        if (atPouch && !m_AtPouch[i]) Haptic(hand, k_PouchPulse, k_PouchPulseTime);
        m_AtPouch[i] = atPouch;

        Grab& grab = m_Grab[i];
        if (!grab.target.IsEmpty() && !grab.confirmed && now - grab.since > k_GrabWait) grab = Grab{};

        if (released) {
            // A supply asked for a moment ago may not show in the health yet; it goes back all the same.
            if (Health->SupplyIn(hand) != Supply::None || now - m_SupplyAsked[i] < k_SupplyAskedFor) {
                StowSupplyRpc(WireHand{hand});
            }
            m_SupplyAsked[i] = -10.0f;
            if (!grab.target.IsEmpty()) {
                GrappleEndRpc(WireHand{hand});
                grab = Grab{};
            }
        }

        if (pressed && alive && rig.ControlsEnabled() && rig.HandUsable(hand) && !rig.HandBusy(hand) &&
            rig.GoreHeld(hand) == nullptr && freeHand && grab.target.IsEmpty()) {
            if (!TryTakeSupply(rig, hand, static_cast<int>(i), p)) TryGrapple(hand, static_cast<int>(i), p);
        }
    }
}

bool NetworkPlayer::TryTakeSupply(LocalPlayerRig&, Hand hand, int i, eng::Vec3 p) {
    Supply kind = Supply::None;
    if (!PouchAt(p, kind)) return false;
    const float now = Now();
    const size_t at = static_cast<size_t>(i);
    m_Claim[at] = now;
    const uint8_t left = kind == Supply::Bandage ? Health->bandages : Health->tourniquets;
    if (left > 0) {
        m_SupplyAsked[at] = now;
        TakeSupplyRpc(WireHand{hand}, WireSupply{kind});
        Haptic(hand, k_TakePulse, k_TakePulseTime);
    } else {
        Toast(kind == Supply::Bandage ? "No bandages left" : "No tourniquets left", k_EmptyToast);
    }
    // The press is used up either way: an empty pouch does not turn into a grab.
    return true;
}

void NetworkPlayer::UpdateSelfTreatment(const PoseSnapshot& s) {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    const AvatarView* view = avatar.Get();
    if (IsDead() || !view || !rig) return;
    const float bleed = Health->bleedRate;
    if (bleed > k_BleedHintRate && !m_BleedHintShown) {
        Toast(
            "You are bleeding: take a bandage from the left of your belt and hold it on the wound (a bare hand only "
            "slows it)",
            k_BleedHintToast);
        m_BleedHintShown = true;
    }
    if (bleed <= k_NoBleedRate) {
        m_Pressing = {0.0f, 0.0f};
        return;
    }
    const float now = Now();
    const float dt = eng::Time::Delta();
    const AnatomyConfig& anatomy = m_Cfg.anatomy;
    for (const Hand hand : {Hand::Left, Hand::Right}) {
        const size_t i = static_cast<size_t>(Index(hand));
        const PoseFlags holding = hand == Hand::Left ? PoseFlags::LeftHolding : PoseFlags::RightHolding;
        // A closed free hand presses only where the body shows a wound: an open one, or any limb wound
        // under a tourniquet in that hand.
        const eng::Vec3 at = s.HandPos(hand);
        const bool nearWound =
            view->OpenWoundNear(at, anatomy.bandageReach) ||
            (Health->SupplyIn(hand) == Supply::Tourniquet && view->LimbWoundNear(at, anatomy.bandageReach));
        const bool presses = !HasAny(s.flags, holding) && rig->HandUsable(hand) && !rig->HandBusy(hand) &&
                             rig->GetFingerInput(hand).grip > k_PressGrip && !GrabbingWith(hand) && nearWound;
        if (!presses) {
            m_Pressing[i] = 0.0f;
            continue;
        }
        m_Pressing[i] += dt;
        if (now >= m_NextPress[i]) {
            m_NextPress[i] = now + k_PressEvery;
            PressWoundRpc(WireHand{hand});
        }
        const Supply held = Health->SupplyIn(hand);
        if (held == Supply::None && m_Pressing[i] > k_BareHandHintAfter && !m_BareHandHintShown) {
            Toast("Your hand slows it. To stop it: a bandage (left of your belt), or a tourniquet (right) for a limb",
                  k_BareHandToast);
            m_BareHandHintShown = true;
        }
        // The pulses quicken and strengthen as a held bandage or tourniquet nears completion.
        if (now >= m_NextPressHaptic) {
            const float needed = held == Supply::Tourniquet ? anatomy.tourniquetTime : anatomy.bandageTime;
            const float e =
                held == Supply::None ? 0.0f : std::clamp(m_Pressing[i] / std::max(k_MinTreatTime, needed), 0.0f, 1.0f);
            m_NextPressHaptic = now + k_PressPulseBase - k_PressPulseQuicken * e;
            Haptic(hand, k_PressPulseAmplitude + k_PressPulseGain * e, k_PressPulseTime);
        }
    }
}

std::string NetworkPlayer::BandagedText(uint8_t left, bool tourniquet, bool stump) {
    if (stump) return "Bandaged, but a stump keeps bleeding: bind it with a tourniquet (right of your belt)";
    const char* done = tourniquet ? "Tourniquet on" : "Wound bandaged";
    const char* what = tourniquet ? "tourniquet" : "bandage";
    if (left > 0) return fmt::format("{0}  ({1} {2}{3} left)", done, left, what, left == 1 ? "" : "s");
    return fmt::format("{0}  (that was the last {1})", done, what);
}

void NetworkPlayer::OnTakeSupply(const WireHand& hand, const WireSupply& kind) {
    if (ServerCombat* combat = ServerCombat::Instance()) combat->HandleTakeSupply(*this, hand.value, kind.value);
}

void NetworkPlayer::OnStowSupply(const WireHand& hand) {
    if (ServerCombat* combat = ServerCombat::Instance()) combat->HandleStowSupply(*this, hand.value);
}

void NetworkPlayer::OnPressWound(const WireHand& hand) {
    if (ServerCombat* combat = ServerCombat::Instance()) combat->HandlePressure(*this, hand.value);
}

void NetworkPlayer::OnBandaged(const uint8_t& bone, const eng::Vec3& local, const uint8_t& left, const bool& tourniquet,
                               const bool& stump) {
    AvatarView* view = avatar.Get();
    if (DedicatedServer::Active() || !view || bone >= AvatarView::k_BoneCount) return;
    view->Bandage(static_cast<Bone>(bone), local, tourniquet);
    m_Pressing = {0.0f, 0.0f};
    if (s_Local != this || !IsLocalHuman()) return;
    for (const Hand hand : {Hand::Left, Hand::Right}) Haptic(hand, k_BandagedPulse, k_BandagedPulseTime);
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (!rig || !rig->blackout.Get()) return;
    Toast(BandagedText(left, tourniquet, stump), stump ? k_StumpToast : k_BandagedToast);
}

}  // namespace qm
