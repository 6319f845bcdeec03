/*
 * Turns a player's health state into what is seen and felt: bars, avatar, hints, haptic pulses and
 * a slower walk. A health change first updates the views, then ApplyInjuries stores arm strength,
 * limp and guts for the owner. Those values share one outlet with the winded, impaled, grappled
 * and lost-leg state: ApplyMoveScale works a single speed out of them, so code that changes one of
 * them must call it afterwards. Breath, impalement and screen effects are updates driven by time,
 * and repeated pulses are spaced by stored next-allowed times.
 */
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/AvatarView.h"
#include "game/player/DeathBlackout.h"
#include "game/player/IPoseSource.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/VitalsFx.h"
#include "game/session/DedicatedServer.h"
#include "game/ui/HealthBar.h"

namespace qm {

namespace {

constexpr float k_SupplyPulse = 0.8f;       // amplitude when a supply comes into a hand
constexpr float k_SupplyPulseTime = 0.06f;  // s
constexpr float k_BellyPulseTime = 0.3f;    // s at full amplitude, the first time the guts come out
constexpr float k_GutsPulseBase = 0.2f;     // amplitude, plus the next times how far out they are
constexpr float k_GutsPulseShare = 0.3f;
constexpr float k_GutsPulseTime = 0.1f;       // s
constexpr float k_HintSeconds = 3.5f;         // s of an injury hint
constexpr float k_GutsBackSeconds = 4.0f;     // s
constexpr float k_BellySeconds = 6.0f;        // s
constexpr float k_WindedToastSeconds = 1.6f;  // s
constexpr float k_GaspIntensity = 0.3f;
constexpr float k_GaspPulse = 0.15f;
constexpr float k_GaspPulseTime = 0.12f;  // s
constexpr float k_ImpalePulse = 0.25f;
constexpr float k_ImpalePulseTime = 0.08f;  // s
constexpr float k_MinBreathStep = 0.0001f;  // s; shorter frames give no hand speed

// The generator is fetched on the first call and then shared by all players in the process.
eng::Random& GaspRandom() {
    static eng::Random& random = eng::ProcessRandom(0x9E3779B97F4A7C15ull);
    return random;
}

}  // namespace

void NetworkPlayer::ServerSetHealth(const HealthModel& model, Supply left, Supply right) {
    Health.Set(PlayerVitals::StateOf(model, left, right));
}

void NetworkPlayer::OnHealthChanged(const HealthState& previous, const HealthState& current) {
    float health = m_Cfg.anatomy.maxHealth;
    float max = m_Cfg.anatomy.maxHealth;
    // A state without a maximum counts as full health: both values stay at the configured maximum,
    // so the bars do not show an empty body.
    if (current.maxHealth > 0.0f) {
        health = current.health;
        max = current.maxHealth;
    }
    if (HealthBar* bar = overheadBar.Get()) bar->Set(health, max, current.bleedRate);
    if (HealthBar* bar = wristBar.Get()) bar->Set(health, max, current.bleedRate);
    AvatarView* view = avatar.Get();
    if (view != nullptr && !DedicatedServer::Active()) {
        view->SetVitals(max > 0.0f ? health / max : 1.0f, current.bleedRate);
        view->SetSupplies(current.bandages, current.tourniquets, current.SupplyIn(Hand::Left),
                          current.SupplyIn(Hand::Right));
        view->SetGuts(current.GutsOut());
    }

    if (s_Local == this && IsLocalHuman()) {
        for (Hand hand : {Hand::Left, Hand::Right}) {
            // Only an empty hand that receives something pulses; swapping one supply for another
            // does not.
            if (previous.SupplyIn(hand) == Supply::None && current.SupplyIn(hand) != Supply::None) {
                Haptic(hand, k_SupplyPulse, k_SupplyPulseTime);
            }
        }
    }
    ApplyInjuries(previous, current);
}

// The first half runs for every owned player, bots included, since grip and speed depend on it.
// The hints after the early return are for the living local human with a panel to show them on.
void NetworkPlayer::ApplyInjuries(const HealthState& previous, const HealthState& current) {
    if (!IsOwner()) return;
    const AnatomyConfig& anatomy = m_Cfg.anatomy;
    m_ArmStrength[0] = PlayerVitals::ArmStrength(current.Impairment(0), anatomy.woundedArmStrength);
    m_ArmStrength[1] = PlayerVitals::ArmStrength(current.Impairment(1), anatomy.woundedArmStrength);
    // The worse leg alone decides, so two hurt legs limp no more than the worse of them.
    m_LimpScale =
        PlayerVitals::LimpScale(std::max(current.Impairment(2), current.Impairment(3)), anatomy.limpMoveScale);
    m_GutsOut = current.GutsOut();
    ApplyMoveScale();

    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (s_Local != this || !IsLocalHuman() || IsDead() || rig == nullptr || rig->blackout.Get() == nullptr) return;
    using namespace vitals_limits;
    if (previous.guts > 0) {
        // Tells of the guts going back only on the change that crosses the threshold, and only
        // while the bleeding is still above its own limit.
        if (previous.guts > k_GutsBackByte && current.guts <= k_GutsBackByte && current.bleedRate > k_GutsBleedHint) {
            Toast("It is back in: keep your hand there, or it comes out again. A bandage will hold it",
                  k_GutsBackSeconds);
        }
    } else if (current.guts > 0) {
        Toast(
            "Your belly is cut open and your gut is slipping out: press a hand on it to push it back in, then "
            "bandage it",
            k_BellySeconds);
        Haptic(Hand::Left, 1.0f, k_BellyPulseTime);
        Haptic(Hand::Right, 1.0f, k_BellyPulseTime);
        // The first sight of the guts takes the whole change: an arm or leg hint due at the same
        // moment is dropped, not put off.
        return;
    }
    const auto now = static_cast<float>(eng::Time::Now());
    if (current.guts > k_GutsPulseByte && now >= m_NextGutsHaptic) {
        m_NextGutsHaptic = now + k_GutsHapticEvery;
        // With GutsOut at 0.5 the amplitude is 0.2 + 0.3 * 0.5 = 0.35.
        const float amplitude = k_GutsPulseBase + k_GutsPulseShare * current.GutsOut();
        Haptic(Hand::Left, amplitude, k_GutsPulseTime);
        Haptic(Hand::Right, amplitude, k_GutsPulseTime);
    }
    // One hint per change, in this order. If both arms cross their limit at once, only the left
    // one is named.
    if (Crossed(previous.armLeft, current.armLeft)) {
        Toast("Your left arm is cut: its grip and its blows are weaker", k_HintSeconds);
    } else if (Crossed(previous.armRight, current.armRight)) {
        Toast("Your right arm is cut: its grip and its blows are weaker", k_HintSeconds);
    } else if (Crossed(previous.legLeft, current.legLeft) || Crossed(previous.legRight, current.legRight)) {
        Toast("Your leg is hurt: you limp", k_HintSeconds);
    } else if (previous.breath == 0 && current.breath != 0) {
        Toast("Your chest is hit: you will run out of breath fast", k_HintSeconds);
    } else if (current.eyes != 0 && current.eyes != previous.eyes) {
        Toast("Blood is running into your eye: bandage the head wound", k_HintSeconds);
    }
}

// Works the scale out from all factors anew instead of multiplying the last one, so extra calls do
// not add up. It does nothing for players other than the local one.
void NetworkPlayer::ApplyMoveScale() {
    if (s_Local != this) return;
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (rig == nullptr) return;
    PlayerVitals::MoveFactors f;
    f.legs = m_LegMoveScale;
    f.limp = m_LimpScale;
    f.gutsOut = m_GutsOut;
    f.impaled = m_Impaled;
    f.grappled = m_Grappled;
    f.winded = m_Winded;
    rig->SetMoveSpeedScale(PlayerVitals::MoveScale(f, m_Cfg.anatomy.gutsMoveScale, m_Cfg.handling.impaledMoveScale,
                                                   m_Cfg.combat.grappledMoveScale));
}

// Uses the arm strengths stored by the last ApplyInjuries, not the current health state.
float NetworkPlayer::OwnerGripStrength(Hand held, Hand support) const {
    return PlayerVitals::GripStrength(held, support, m_ArmStrength[0], m_ArmStrength[1], m_Winded);
}

// Hands are measured from the pelvis, so walking or being moved as a whole costs no breath. If
// each hand moves 0.02 in a step of 0.01 s, speed is (0.02 + 0.02) / 0.01 = 4, and only the part
// above k_FreeHandSpeed counts.
void NetworkPlayer::UpdateBreath(const PoseSnapshot& s, float dt) {
    const eng::Vec3 l = s.leftPos - s.pelvisPos;
    const eng::Vec3 r = s.rightPos - s.pelvisPos;
    float excess = 0.0f;
    if (dt > k_MinBreathStep && m_HasPrevHands) {
        const float speed = (eng::Length(l - m_PrevHandL) + eng::Length(r - m_PrevHandR)) / dt;
        excess = std::max(0.0f, speed - BreathModel::k_FreeHandSpeed);
    }
    // Stored even when the step was too short to measure, so the next speed covers one step only.
    m_PrevHandL = l;
    m_PrevHandR = r;
    m_HasPrevHands = true;

    // The model is a temporary filled from the members; exertion has to be written back every
    // time, or effort would never build up.
    BreathModel breath{m_Exertion, m_Winded};
    const bool changed = breath.Step(Health->BreathLoss(), excess, dt, IsDead());
    m_Exertion = breath.exertion;
    if (changed) {
        m_Winded = breath.winded;
        ApplyMoveScale();
        if (m_Winded) Toast("Out of breath", k_WindedToastSeconds);
    }
    if (!m_Winded) return;
    const auto now = static_cast<float>(eng::Time::Now());
    // The time of the next gasp is not reset on recovery, so a new spell gasps at once if the last
    // gap has run out.
    if (now < m_NextGasp) return;
    m_NextGasp = now + GaspRandom().Range(k_GaspMin, k_GaspMax);
    ImpactAudio::Play(ImpactSound::Gurgle, s.headPos, k_GaspIntensity);
    Haptic(Hand::Left, k_GaspPulse, k_GaspPulseTime);
    Haptic(Hand::Right, k_GaspPulse, k_GaspPulseTime);
}

void NetworkPlayer::UpdateVitals() {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    VitalsFx* fx = rig != nullptr ? rig->vitals.Get() : nullptr;
    if (fx == nullptr) return;
    if (IsDead()) {
        // Death clears the effects: full health, no bleeding, clear eyes and no source, so nothing
        // of the dying state stays on screen.
        fx->Set(1.0f, 0.0f, 0, false, nullptr);
        return;
    }
    const HealthState& h = Health.Value();
    const float fraction = h.maxHealth <= 0.0f ? 1.0f : eng::Clamp01(h.health / h.maxHealth);
    fx->Set(fraction, h.bleedRate, h.eyes, m_Winded, m_Source);
}

// Only moves the end of the window. Repeated calls keep extending it, and UpdateImpaled notices
// when it runs out.
void NetworkPlayer::NotifyImpaled() { m_ImpaledUntil = static_cast<float>(eng::Time::Now()) + k_ImpaledFor; }

void NetworkPlayer::UpdateImpaled() {
    const auto now = static_cast<float>(eng::Time::Now());
    // Death ends the state even with time left in the window.
    const bool impaled = now < m_ImpaledUntil && !IsDead();
    if (impaled != m_Impaled) {
        m_Impaled = impaled;
        ApplyMoveScale();
    }
    if (!impaled || m_Source == nullptr || now < m_NextImpaleHaptic) return;
    m_NextImpaleHaptic = now + k_ImpaleHapticEvery;
    Haptic(Hand::Left, k_ImpalePulse, k_ImpalePulseTime);
    Haptic(Hand::Right, k_ImpalePulse, k_ImpalePulseTime);
}

// Without a rig or its blackout panel the text is dropped, so callers need not test for them.
void NetworkPlayer::Toast(const std::string& text, float seconds) const {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (rig == nullptr) return;
    if (DeathBlackout* blackout = rig->blackout.Get()) blackout->Toast(text, seconds);
}

// Without a pose source the pulse is dropped.
void NetworkPlayer::Haptic(Hand hand, float amplitude, float seconds) const {
    if (m_Source != nullptr) m_Source->SendHaptic(hand, amplitude, seconds);
}

}  // namespace qm
