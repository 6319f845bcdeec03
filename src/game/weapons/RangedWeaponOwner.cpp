// The owner's bow and crossbow: taking ammunition over the shoulder, nocking or loading it,
// drawing or spanning, and letting fly. Each step shows at once and goes to the server stamped
// with its clock.
#include <algorithm>
#include <cmath>

#include "engine/system/Time.h"
#include "game/combat/Ballistics.h"
#include "game/feedback/ImpactAudio.h"
#include "game/net/NetClock.h"
#include "game/player/IPoseSource.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/PredictedProjectile.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/rulings/RangedRules.h"

namespace qm {

namespace {

// Haptic pulses: amplitude 0..1 and seconds.
constexpr float k_TakePulse = 0.3f, k_TakePulseTime = 0.04f;
constexpr float k_NockPulse = 0.4f, k_NockPulseTime = 0.05f;
constexpr float k_DrawPulseTime = 0.02f;
constexpr float k_DrawPulseFree = 0.08f, k_DrawPulseFreeShare = 0.25f;
constexpr float k_DrawPulseHeld = 0.05f, k_DrawPulseHeldShare = 0.2f;
constexpr float k_LoosePulse = 0.9f, k_LoosePulseTime = 0.08f;
constexpr float k_CockPulseFree = 0.6f, k_CockPulseHeld = 0.5f, k_CockPulseTime = 0.06f;
constexpr float k_FirePulse = 1.0f, k_FirePulseTime = 0.1f;
// Sound intensities, 0..1.
constexpr float k_NockSound = 0.25f;
constexpr float k_LoadSound = 0.3f;
constexpr float k_CockSound = 0.35f;
constexpr float k_FireSound = 0.6f;
// An arrow loosed at 30 m/s sounds at 30 / 50 = 0.6; from 50 m/s up the intensity stays at 1.
constexpr float k_LooseSoundFullSpeed = 50.0f;  // m/s of an arrow that sounds at full intensity
constexpr float k_MinDrawScale = 0.01f;         // m
constexpr float k_MinStringSpan = 0.001f;       // m^2 of nock to latch below which the pull is not divided

eng::Vec3 At(const ItemPose& w, eng::Vec3 local) { return w.position + w.rotation * local; }

}  // namespace

// Runs once a frame on the owner: settles the state when the weapon cannot be worked, otherwise
// turns the two hands' inputs into press and release edges and passes them to the step for the
// weapon's kind.
void RangedWeapon::OwnerStep() {
    const NetworkSword* sword = item.Get();
    NetworkPlayer* player = sword ? sword->Player() : nullptr;
    if (!player) return;
    IPoseSource* source = player->Source();
    const Hand holding = sword->OwnerHeldHand();
    // A bow loses its arrow whenever it leaves the hand. A crossbow put down by a living owner
    // stays cocked or loaded and only loses a bolt still in the free hand.
    if (holding == Hand::None || player->IsDead() || !source) {
        if (IsBow()) {
            if (m_State != k_BowEmpty) m_State = k_BowEmpty;
        } else if (player->IsDead()) {
            // A crossbow goes down with its owner unspanned, as the server forgets its span.
            m_State = k_CrossbowUncocked;
            m_StringPull = 0.0f;
        } else if (m_State == k_CrossbowInHand) {
            m_State = k_CrossbowCocked;  // the bolt in hand is lost
        }
        SetState(m_State, 0.0f);
        return;
    }

    const Hand free = holding == Hand::Left ? Hand::Right : Hand::Left;
    // The free hand cannot take ammunition or the string when it is unusable or already holds
    // another of the player's items.
    bool freeBusy = !player->Dismember.Value().HandUsable(free);
    for (const NetworkSword* other : player->Items()) {
        if (other && other != sword && other->OwnerHeldHand() == free) freeBusy = true;
    }

    const FingerInput freeInput = source->GetFingerInput(free);
    const FingerInput heldInput = source->GetFingerInput(holding);
    const bool grip = RangedRules::FreeGrip(freeInput.grip, m_FreeGrip);
    const bool trigger = RangedRules::Trigger(heldInput.trigger, m_TriggerDown);
    // The edges compare this frame with the stored one, so they must be computed before the stored
    // values are overwritten below.
    const bool gripDown = grip && !m_FreeGrip;
    const bool gripUp = !grip && m_FreeGrip;
    const bool triggerDown = trigger && !m_TriggerDown;
    m_FreeGrip = grip;
    m_TriggerDown = trigger;

    const eng::Vec3 hand = source->GetHand(free).position;
    const ItemPose w = WeaponPose();
    if (IsBow()) {
        BowStep(*source, holding, free, freeBusy, gripDown, gripUp, hand, w);
    } else {
        CrossbowStep(*source, holding, free, freeBusy, gripDown, gripUp, triggerDown, hand, w);
    }
}

// Moves from empty to in hand to nocked and back to empty. Only nocking and a valid release are
// sent to the server; taking an arrow or dropping it stays local.
void RangedWeapon::BowStep(IPoseSource& source, Hand holding, Hand free, bool freeBusy, bool gripDown, bool gripUp,
                           eng::Vec3 hand, const ItemPose& w) {
    const SwordDefinition& d = Def();
    switch (m_State) {
        case k_BowEmpty:
            // The grip must close while the hand is over the shoulder; a fist closed elsewhere and
            // moved there takes nothing.
            if (!freeBusy && gripDown && InQuiver(hand, source)) {
                SetState(k_BowInHand, 0.0f);
                Pulse(free, k_TakePulse, k_TakePulseTime);
            }
            break;
        case k_BowInHand: {
            // Opening the hand is tested before the reach, so an arrow let go right at the string
            // is dropped and not nocked.
            if (gripUp) {
                SetState(k_BowEmpty, 0.0f);
                break;
            }
            const eng::Vec3 nock = At(w, d.nockLocal);
            if (eng::Length(hand - nock) <= NockReach) {
                SetState(k_BowNocked, 0.0f);
                NockRpc(NetClock::Now());
                ImpactAudio::Play(ImpactSound::Wood, nock, k_NockSound);
                Pulse(free, k_NockPulse, k_NockPulseTime);
            }
            break;
        }
        case k_BowNocked: {
            const BowShotResult shot = Ballistics::BowShot(d, w.position, w.rotation, hand);
            // Both limits must be passed: a hand 0.25 m off the line with 0.04 m of draw keeps the
            // arrow, with 0.10 m of draw it falls. The server is not told, and the next nock
            // simply replaces the one it remembers.
            if (shot.lateral > k_ArrowFallsOff && shot.draw > k_ArrowFallMinDraw) {
                SetState(k_BowEmpty, 0.0f);
                break;
            }
            const float previous = m_Draw;
            m_Draw = shot.draw;
            // The comparison is with the previous frame, so a slow draw of 0.005 m a frame gives
            // no pulse while one of 0.02 m a frame does.
            if (std::fabs(m_Draw - previous) > k_DrawPulseStep) {
                const float share = m_Draw / std::max(d.maxDraw, k_MinDrawScale);
                Pulse(free, k_DrawPulseFree + k_DrawPulseFreeShare * share, k_DrawPulseTime);
                Pulse(holding, k_DrawPulseHeld + k_DrawPulseHeldShare * share, k_DrawPulseTime);
            }
            // The draw was written straight to the field, not through SetState, so it has to be
            // published here.
            PushView();
            if (!gripUp) break;
            const float now = static_cast<float>(eng::Time::Now());
            if (shot.valid && now - m_LastFire >= k_CooldownShare * d.fireCooldown) {
                // Counted up before use so that the request and the prediction carry the same id;
                // PredictedProjectile::Claim finds the prediction by shooter and shot id.
                ++m_ShotId;
                m_LastFire = now;
                ReleaseRpc(PackedU16{m_ShotId}, NetClock::Now());
                const NetworkPlayer* player = item->Player();
                PredictedProjectile::Spawn(ammoVisual, shot.shot.origin, shot.shot.velocity,
                                           player ? player->NetId() : 0, m_ShotId);
                ImpactAudio::Play(ImpactSound::Swing, shot.shot.origin,
                                  std::clamp(eng::Length(shot.shot.velocity) / k_LooseSoundFullSpeed, 0.0f, 1.0f));
                Pulse(holding, k_LoosePulse, k_LoosePulseTime);
            }
            // Let go, the string is empty whether or not it shot.
            SetState(k_BowEmpty, 0.0f);
            break;
        }
        // Catches a state number that a bow does not have, such as 3, which only a crossbow uses.
        default:
            SetState(k_BowEmpty, 0.0f);
            break;
    }
}

// Moves from uncocked to cocked, to bolt in hand, to loaded, and back to uncocked with the shot.
// Nock, latch and rest are found afresh from the weapon's pose each frame, so the hand is measured
// against the weapon as it moves.
void RangedWeapon::CrossbowStep(IPoseSource& source, Hand holding, Hand free, bool freeBusy, bool gripDown, bool gripUp,
                                bool triggerDown, eng::Vec3 hand, const ItemPose& w) {
    const SwordDefinition& d = Def();
    const eng::Vec3 nock = At(w, d.nockLocal);
    const eng::Vec3 latch = At(w, d.latchLocal);
    const eng::Vec3 rest = At(w, d.restLocal);
    switch (m_State) {
        case k_CrossbowUncocked:
            if (m_StringPull <= 0.0f && gripDown && !freeBusy && eng::Length(hand - nock) <= NockReach) {
                m_StringPull = k_StringTaken;
                // This start goes out with the cock request, and the server looks up both the hand
                // and the weapon at that moment.
                m_CockStart = NetClock::Now();
            }
            if (m_StringPull <= 0.0f) break;
            if (!m_FreeGrip) {
                m_StringPull = 0.0f;  // let go before the latch
                break;
            }
            {
                const eng::Vec3 span = latch - nock;
                // Projects the hand onto the line from nock to latch, so sideways movement adds
                // nothing. With the latch 0.3 m from the nock and the hand 0.15 m along, the pull
                // is 0.045 / 0.09 = 0.5. The floor avoids dividing by zero when the two points
                // coincide.
                const float pull = eng::Dot(hand - nock, span) / std::max(eng::LengthSquared(span), k_MinStringSpan);
                m_StringPull = std::clamp(pull, 0.0f, 1.0f);
            }
            // Cocking goes by the hand's distance to the latch, not by the pull, so a hand far off
            // to the side does not cock it even at a full pull.
            if (eng::Length(hand - latch) <= k_LatchReach) {
                m_StringPull = 0.0f;
                SetState(k_CrossbowCocked, 0.0f);
                CockRpc(m_CockStart, NetClock::Now());
                ImpactAudio::Play(ImpactSound::Clash, latch, k_CockSound);
                Pulse(free, k_CockPulseFree, k_CockPulseTime);
                Pulse(holding, k_CockPulseHeld, k_CockPulseTime);
            }
            break;
        case k_CrossbowCocked:
            if (!freeBusy && gripDown && InQuiver(hand, source)) SetState(k_CrossbowInHand, 0.0f);
            break;
        case k_CrossbowInHand:
            if (gripUp) {
                // Dropping the bolt costs only the bolt; the string stays on the latch and another
                // can be taken.
                SetState(k_CrossbowCocked, 0.0f);
            } else if (eng::Length(hand - rest) <= NockReach) {
                SetState(k_CrossbowLoaded, 0.0f);
                LoadRpc(NetClock::Now());
                ImpactAudio::Play(ImpactSound::Wood, rest, k_LoadSound);
                Pulse(free, k_NockPulse, k_NockPulseTime);
            }
            break;
        case k_CrossbowLoaded: {
            // Only a fresh press fires, so a trigger already held while the bolt is laid on the
            // rail does nothing.
            if (!triggerDown) break;
            const float now = static_cast<float>(eng::Time::Now());
            // A press during the wait is used up, but the bolt stays loaded. With a fireCooldown
            // of 1 s the owner can fire again after 0.8 s.
            if (now - m_LastFire < k_CooldownShare * d.fireCooldown) break;
            ++m_ShotId;
            m_LastFire = now;
            const LaunchShot shot = Ballistics::CrossbowShot(d, w.position, w.rotation);
            FireRpc(PackedU16{m_ShotId}, NetClock::Now());
            const NetworkPlayer* player = item->Player();
            PredictedProjectile::Spawn(ammoVisual, shot.origin, shot.velocity, player ? player->NetId() : 0, m_ShotId);
            ImpactAudio::Play(ImpactSound::Clash, shot.origin, k_FireSound);
            Pulse(holding, k_FirePulse, k_FirePulseTime);
            // The shot spends bolt and span together, so the string has to be pulled again before
            // another bolt can be taken.
            SetState(k_CrossbowUncocked, 0.0f);
            break;
        }
        default:
            SetState(k_CrossbowUncocked, 0.0f);
            break;
    }
}

}  // namespace qm
