// Drawing the string, the arrow on the string or in hand, and the bolt on the rail, from the
// owner's own state or the view it publishes.
#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "game/combat/Ballistics.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/rulings/RangedRules.h"

namespace qm {

namespace {

// The divisor of the byte draw: 0 is a string at rest and 255 a full maxDraw.
constexpr float k_DrawByteScale = 255.0f;
constexpr float k_MinSegment = 1e-4f;  // m below which a string segment is left as it is
constexpr float k_SameSpot = 1e-3f;    // m of string to rest below which the arrow points forward

eng::Vec3 At(const eng::Transform& w, eng::Vec3 local) { return w.Position() + w.Rotation() * local; }

}  // namespace

// Centres the segment between the two points and turns its up axis along them. A y scale of half
// the length suits a mesh two units tall, so a 0.6 m gap gives 0.3; the x and z scales keep the
// thickness set on the object.
void RangedWeapon::Stretch(eng::GameObject* seg, eng::Vec3 a, eng::Vec3 b) {
    if (!seg) return;
    const float length = eng::Length(b - a);
    if (length < k_MinSegment) return;
    eng::Transform& t = seg->GetTransform();
    t.SetPositionAndRotation((a + b) * 0.5f, eng::FromToRotation(eng::k_Up, b - a));
    const eng::Vec3 scale = t.LocalScale();
    t.SetLocalScale(eng::Vec3(scale.x, length * 0.5f, scale.z));
}

// Creates the object the first time it has to show, then only switches it on and off. With an
// empty or unknown template it stays null, so callers test the ref again.
void RangedWeapon::EnsureAmmo(eng::Ref<eng::GameObject>& obj, bool show) {
    eng::GameObject* ammo = obj.Get();
    if (!ammo && show && !ammoVisual.empty() && eng::Templates::Has(ammoVisual)) {
        ammo = eng::Templates::Instantiate(ammoVisual, GetTransform().Position(), GetTransform().Rotation());
        obj = ammo;
    }
    if (ammo && ammo->ActiveSelf() != show) ammo->SetActive(show);
}

void RangedWeapon::DrawVisuals() {
    const NetworkSword* sword = item.Get();
    const NetworkPlayer* player = sword ? sword->Player() : nullptr;
    if (!player) return;
    const SwordDefinition& d = Def();
    const eng::Transform& w = GetTransform();
    const bool owner = IsOwner();
    const uint8_t state = owner ? m_State : View->state;
    // The owner's draw goes through the same byte as the published one, so every peer sees the
    // same steps: 2 mm each for a maxDraw of 0.51 m.
    const uint8_t drawByte = owner ? RangedRules::DrawByte(m_Draw, d.maxDraw) : View->draw;
    const Hand held = sword->ViewHeldHand();
    const bool bow = IsBow();
    // A nocked bow that no hand holds is drawn with its string at rest and no arrow on it.
    const bool drawn = bow && held != Hand::None && state == k_BowNocked;

    eng::Vec3 stringPoint;
    if (bow) {
        const float draw = drawn ? static_cast<float>(drawByte) / k_DrawByteScale * d.maxDraw : 0.0f;
        stringPoint = Ballistics::DrawnNock(d, w.Position(), w.Rotation(), draw);
    } else {
        // Only the owner sees the crossbow string move gradually while uncocked. Other peers see
        // it at rest, then at the latch in any other state.
        const float pull =
            owner && state == k_CrossbowUncocked ? m_StringPull : (state != k_CrossbowUncocked ? 1.0f : 0.0f);
        const eng::Vec3 nock = At(w, d.nockLocal);
        stringPoint = nock + (At(w, d.latchLocal) - nock) * std::clamp(pull, 0.0f, 1.0f);
    }
    const eng::GameObject* top = limbTop.Get();
    const eng::GameObject* bottom = limbBottom.Get();
    if (top && bottom) {
        Stretch(stringA.Get(), top->GetTransform().Position(), stringPoint);
        Stretch(stringB.Get(), bottom->GetTransform().Position(), stringPoint);
    }

    const bool inHand = (state == k_BowInHand && held != Hand::None) || drawn;
    const bool seated = !bow && state == k_CrossbowLoaded;
    // Both calls come before the placing below, since they may create the objects it moves.
    EnsureAmmo(m_HandAmmo, inHand);
    EnsureAmmo(m_SeatAmmo, seated);

    if (eng::GameObject* ammo = m_HandAmmo.Get(); ammo && inHand) {
        if (drawn) {
            const eng::Vec3 toRest = At(w, d.restLocal) - stringPoint;
            // Normalising a string-to-rest vector of almost no length would give no usable
            // direction.
            const eng::Vec3 u = eng::Length(toRest) < k_SameSpot ? w.Forward() : eng::Normalized(toRest);
            // The object's origin is its tip, so it sits one projectile length ahead of the
            // string.
            ammo->GetTransform().SetPositionAndRotation(stringPoint + u * d.projectileLength,
                                                        eng::LookRotation(u, w.Up()));
        } else if (player->HasDisplayPose()) {
            const PoseSnapshot& pose = player->DisplayPose();
            // The arrow goes to the hand that isn't holding the bow, with its tail k_HeldAmmoBack
            // behind that hand.
            const Hand free = held == Hand::Left ? Hand::Right : Hand::Left;
            const eng::Quat handRot = pose.HandRot(free);
            const eng::Vec3 forward = handRot * eng::k_Forward;
            ammo->GetTransform().SetPositionAndRotation(
                pose.HandPos(free) + forward * (d.projectileLength - k_HeldAmmoBack), handRot);
        }
    }
    if (eng::GameObject* bolt = m_SeatAmmo.Get(); bolt && seated) {
        bolt->GetTransform().SetPositionAndRotation(At(w, Ballistics::SeatedBoltTip(d)), w.Rotation());
    }
}

}  // namespace qm
