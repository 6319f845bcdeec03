// The sounds a striking item makes by itself: drawn from its holster, sheathed again, and swung
// fast through the air.

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

constexpr float k_MaxSwingTipSpeed = 40.0f;  // m/s; faster is a jump of the item, not a swing
constexpr float k_SwingGap = 0.25f;          // s between two swing sounds
constexpr float k_SwingPoint = 0.7f;         // of the blade, where the swing is heard
constexpr float k_SwingFloorShare = 0.6f;    // of the swing speed at which a swing is silent
constexpr float k_SwingSpan = 12.0f;         // m/s over which a swing grows to full loudness
constexpr float k_DrawSound = 0.8f;
constexpr float k_SheathSound = 0.7f;

enum : int8_t { k_Unknown = -1, k_Free = 0, k_Holstered = 1, k_Held = 2 };

}  // namespace

void NetworkSword::WeaponSounds(float tipSpeed) {
    const SwordPhysicsFollower* f = follower.Get();
    const bool owner = IsOwner();
    const bool held = owner ? (f && f->IsHeld()) : m_RemoteHeld != Hand::None;
    const bool holstered = owner ? (f && f->CurrentMode() == SwordPhysicsFollower::Mode::Holstered) : m_RemoteHolstered;
    const bool thrown = owner ? m_Throw.thrown : m_RemoteThrown;
    const eng::Vec3 here = GetTransform().Position();

    const int8_t state = held ? k_Held : (holstered ? k_Holstered : k_Free);
    if (state != m_HolsterState) {
        const NetworkPlayer* player = Player();
        if (m_HolsterState == k_Holstered && held) {
            ImpactAudio::Play(ImpactSound::Draw, here, k_DrawSound);
        } else if (state == k_Holstered && m_HolsterState != k_Unknown && !held && player && !player->IsDead()) {
            ImpactAudio::Play(ImpactSound::Sheath, here, k_SheathSound);
        }
        m_HolsterState = state;
    }

    if (tipSpeed > k_MaxSwingTipSpeed) return;
    m_TipSpeed += (tipSpeed - m_TipSpeed) * 0.5f;
    if (!held && !thrown) {
        m_SwingArmed = true;
        return;
    }
    const SwordHandlingConfig& h = m_Cfg.handling;
    if (m_TipSpeed < h.swingSoundRearmSpeed) {
        m_SwingArmed = true;
        return;
    }
    const float now = static_cast<float>(eng::Time::Now());
    if (!m_SwingArmed || m_TipSpeed <= h.swingSoundSpeed || now - m_LastSwing <= k_SwingGap) return;
    m_SwingArmed = false;
    m_LastSwing = now;
    const eng::Transform& t = GetTransform();
    ImpactAudio::Play(ImpactSound::Swing, BladeModel::PointAt(t.Position(), t.Rotation(), Def(), k_SwingPoint),
                      eng::Clamp01((m_TipSpeed - k_SwingFloorShare * h.swingSoundSpeed) / k_SwingSpan));
}

}  // namespace qm
