/*
 * Shows a player's body: it writes a computed skeleton onto the bone transforms, fits a blocking
 * capsule around it and colours the skin by life, kind and blood loss. Apply feeds both the
 * capsule and BoneVelocity, which needs the pose saved there. SetOwnerView, SetBodyType and
 * SetDead chain into one another so that layers, capsule and tint agree after a change. The tint
 * always derives from m_Dead, m_IsBot and m_Pallor, so a change to one of these shows only once
 * ApplyTint has run.
 */
#include "game/player/AvatarView.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/Corpse.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {

constexpr std::string_view k_BaseColor = "_BaseColor";

eng::Color Scaled(eng::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

eng::Color Tinted(eng::Color c, eng::Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

eng::Color Mixed(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void AvatarView::OnCreate() {
    Mannequin* body = mannequin.Get();
    if (body == nullptr || DedicatedServer::Active()) return;
    body->Build(GameConfig::Instance().avatar);
}

void AvatarView::OnFrame() {
    const float dt = eng::Time::Delta();
    const double now = eng::Time::Now();
    UpdateDrips(now);
    UpdateFootprints(dt);
    UpdateCough(now);
    UpdateFace(dt, now);
}

// Copies as many bones as both sides have. Each bone's old place is saved just before it is
// overwritten, so this should run once a frame: a second call would save the new pose as the
// previous one and BoneVelocity would fall to about zero.
void AvatarView::Apply(const Skeleton& skeleton) {
    const size_t count = std::min(bones.size(), skeleton.bones.size());
    for (size_t i = 0; i < count; ++i) {
        eng::Transform* bone = BoneTransform(static_cast<Bone>(i));
        if (bone == nullptr) continue;
        m_Prev.bones[i] = BonePose(bone->Position(), bone->Rotation());
        bone->SetPositionAndRotation(skeleton.bones[i].position, skeleton.bones[i].rotation);
    }
    m_PrevTime = eng::Time::Delta();
    m_HasPrev = true;
    if (Mannequin* body = mannequin.Get()) body->PoseChanged();
    eng::CapsuleCollider* blocker = bodyBlocker.Get();
    // A disabled capsule is not moved, so after being enabled it keeps its old place until the
    // next Apply.
    if (blocker != nullptr && blocker->Enabled()) FitBlocker(skeleton);
}

// Stands the capsule upright under the pelvis, whatever the body's lean, with its base
// k_BlockerSink below the mean height of the feet. The minimum height holds when the head comes
// near the feet, as in a crouch or a fall. The caller must have checked that the blocker exists.
void AvatarView::FitBlocker(const Skeleton& skeleton) {
    eng::CapsuleCollider* blocker = bodyBlocker.Get();
    const float feetY = 0.5f * (skeleton[Bone::FootL].position.y + skeleton[Bone::FootR].position.y);
    const eng::Vec3 pelvis = skeleton[Bone::Pelvis].position;
    blocker->GetTransform().SetPositionAndRotation(eng::Vec3(pelvis.x, feetY - k_BlockerSink, pelvis.z),
                                                   eng::Quat::Identity());
    const float height = std::max(k_BlockerMinHeight, skeleton[Bone::Head].position.y - feetY + k_BlockerHeadroom);
    // The authored radius is well under the least height, so the capsule always takes it.
    (void)blocker->SetHeight(height);
    // The transform sits at the capsule's base, so the centre has to follow each new height by
    // half.
    blocker->SetCenter(eng::Vec3(0.0f, height * 0.5f, 0.0f));
}

// Measures from the pose before the last Apply to where the bone is now: 0.05 m over a 0.02 s
// frame gives 2.5 m/s. Before the first Apply, after a tiny time step or for a missing bone the
// answer is zero, which also avoids a division by zero.
eng::Vec3 AvatarView::BoneVelocity(Bone bone) const {
    const auto index = static_cast<size_t>(bone);
    if (!m_HasPrev || m_PrevTime <= k_MinVelocityTime || index >= bones.size()) return eng::Vec3(0.0f);
    const eng::Transform* transform = BoneTransform(bone);
    if (transform == nullptr) return eng::Vec3(0.0f);
    return (transform->Position() - m_Prev.bones[index].position) / m_PrevTime;
}

void AvatarView::SetHandPose(Hand hand, float grip, float trigger, bool holding, eng::Transform* held) {
    if (Mannequin* body = mannequin.Get()) body->SetHandPose(hand, grip, trigger, holding, eng::Time::Delta(), held);
}

bool AvatarView::IndexFinger(Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along) const {
    // Cleared first, so a caller gets defined values along with the false when there is no
    // mannequin.
    tip = knuckle = along = eng::Vec3(0.0f);
    const Mannequin* body = mannequin.Get();
    return body != nullptr && body->IndexFinger(hand, tip, knuckle, along);
}

// While dead, the corpse's bone stands in for the avatar's own. If the corpse or that bone is
// gone, the avatar's bone is returned, so the result can still be null only where that one is
// missing too.
eng::Transform* AvatarView::DisplayBone(int bone) const {
    if (bone < 0 || bone >= static_cast<int>(k_BoneCount)) return nullptr;
    if (m_Dead) {
        if (const Corpse* corpse = m_CurrentCorpse.Get()) {
            if (eng::GameObject* object = corpse->bones[static_cast<size_t>(bone)].Get()) {
                return &object->GetTransform();
            }
        }
    }
    return BoneTransform(static_cast<Bone>(bone));
}

eng::Transform* AvatarView::BoneTransform(Bone bone) const {
    const auto index = static_cast<size_t>(bone);
    if (index >= bones.size()) return nullptr;
    eng::GameObject* object = bones[index].Get();
    return object != nullptr ? &object->GetTransform() : nullptr;
}

Corpse* AvatarView::CurrentCorpse() const { return m_CurrentCorpse.Get(); }

void AvatarView::SetCurrentCorpse(Corpse* corpse) { m_CurrentCorpse = corpse; }

void AvatarView::SetOwnerView(bool localHuman, bool isBot) {
    m_LocalHuman = localHuman;
    m_IsBot = isBot;
    if (Mannequin* body = mannequin.Get()) {
        body->ownHead = localHuman;
        const int layer = localHuman ? Layers::LocalHidden : Object().Layer();
        for (const eng::Ref<eng::Renderer>& ref : body->OwnerHiddenRenderers()) {
            if (eng::Renderer* renderer = ref.Get()) renderer->Object().SetLayer(layer);
        }
    }
    UpdateBlocker();
    // Replays the current state on the renderers and the tint, since m_IsBot affects the colour.
    // For a living avatar this also runs the clean start in SetDead, which clears pain, sites and
    // the corpse reference.
    SetDead(m_Dead);
}

void AvatarView::SetBodyType(BodyType type) {
    Mannequin* body = mannequin.Get();
    if (body == nullptr || DedicatedServer::Active()) return;
    if (body->Built() && body->bodyType == type) return;
    body->SetBodyType(type);
    // The rebuilt body needs its owner layers, visibility and tint set again, and this call does
    // all of that from the stored flags.
    SetOwnerView(m_LocalHuman, m_IsBot);
}

// Death stops the bleeding values and hides the skin renderers but keeps the corpse reference,
// which DisplayBone needs. Coming alive wipes what the last life left behind: feet, sites, pain,
// face and corpse. m_Pallor is not touched here; SetVitals brings it up to date.
void AvatarView::SetDead(bool dead) {
    m_Dead = dead;
    m_CoughsLeft = 0;
    if (m_Belt) m_Belt->SetVisible(!dead);
    Mannequin* body = mannequin.Get();
    if (dead) {
        m_BleedRate = 0.0f;
        m_BloodPressure = 0.0f;
        if (body != nullptr) body->HideInside();
    } else {
        if (body != nullptr) body->CloseSkin();
        m_Feet = {};
        m_CurrentCorpse.Reset();
        m_Sites.clear();
        m_Eviscerated = m_Froth = m_CoughMarked = false;
        m_Pain = 0.0f;
        m_PainHold = m_WinceUntil = 0.0;
        m_FaceJaw = m_FaceLids = m_FaceBrows = 0.0f;
        if (body != nullptr && body->HasFace()) body->SetFace(0.0f, 0.0f, 0.0f, 0.0f);
        // Death left the pressure at 0, so a new life starts at the floor until SetVitals works
        // out the real value.
        m_BloodPressure = std::max(m_BloodPressure, k_MinPressure);
    }
    if (body != nullptr) {
        for (const eng::Ref<eng::Renderer>& ref : body->SkinRenderers()) {
            if (eng::Renderer* renderer = ref.Get()) renderer->SetForceRenderingOff(dead);
        }
    }
    UpdateBlocker();
    // Comes last because BodyTint reads the m_Dead set above.
    ApplyTint();
}

void AvatarView::UpdateBlocker() {
    // Only a living avatar that is not the local human's blocks others.
    if (eng::CapsuleCollider* blocker = bodyBlocker.Get()) blocker->SetEnabled(!m_Dead && !m_LocalHuman);
}

eng::Color AvatarView::SkinColor() const {
    const Mannequin* body = mannequin.Get();
    if (body != nullptr && body->IsSkinned()) {
        const eng::Color tone = body->SkinTone();
        return m_Dead ? Scaled(tone, k_DeadSkinDarken) : tone;
    }
    if (m_Dead) return deadColor;
    return m_IsBot ? botColor : aliveColor;
}

// A tint is multiplied onto the materials, so white leaves a skinned body's colours as they are.
// The dead colour ignores pallor. For the living, pallor blends towards the base times the
// configured factor: a factor of 0.8 at half pallor leaves 0.9 of the base.
eng::Color AvatarView::BodyTint() const {
    const Mannequin* body = mannequin.Get();
    const bool skinned = body != nullptr && body->IsSkinned();
    if (m_Dead) return skinned ? k_SkinnedDeadTint : deadColor;
    eng::Color base;
    if (skinned) {
        base = m_IsBot ? k_SkinnedBotTint : eng::Color::White();
    } else {
        base = m_IsBot ? botColor : aliveColor;
    }
    if (m_Pallor <= 0.0f) return base;
    const eng::Vec4 pale = GameConfig::Instance().gore.pallor;
    const eng::Color target{base.r * pale.x, base.g * pale.y, base.b * pale.z, base.a * pale.w};
    return Mixed(base, target, eng::Clamp01(m_Pallor));
}

void AvatarView::ApplyTint() {
    Mannequin* body = mannequin.Get();
    if (body == nullptr) return;
    if (!m_Block) m_Block.emplace();
    const eng::Color tint = BodyTint();
    // A block's colour replaces the material's, so each slot gets its own colour times the tint:
    // the clothes and hair keep their colours, the whole body pales and greys together.
    for (const eng::Ref<eng::Renderer>& ref : body->SkinRenderers()) {
        eng::Renderer* renderer = ref.Get();
        if (renderer == nullptr) continue;
        const auto& materials = renderer->Materials();
        for (size_t slot = 0; slot < materials.size(); ++slot) {
            const eng::Material* material = materials[slot].get();
            // Read from the material and not from the last block, so repeated tinting does not
            // build up. A material without this property counts as white and gets the plain tint.
            const eng::Color own = material != nullptr && material->Has(eng::PropertyToId(k_BaseColor))
                                       ? material->GetColor(k_BaseColor)
                                       : eng::Color::White();
            m_Block->Clear();
            m_Block->SetColor(k_BaseColor, Tinted(own, tint));
            renderer->SetPropertyBlock(*m_Block, static_cast<int>(slot));
        }
    }
}

// Turns health into blood pressure and pallor, and retints only when the pallor has moved enough
// to matter.
void AvatarView::SetVitals(float healthFraction, float bleedRate) {
    m_BleedRate = std::max(0.0f, std::isfinite(bleedRate) ? bleedRate : 0.0f);
    const float h = eng::Clamp01(healthFraction);
    const float u = eng::Clamp01((h - k_PressureFloorHealth) / k_PressureSpan);
    // Smoothstep, flat at both ends: u of 0.25 gives about 0.16 and 0.5 gives 0.5. The living
    // range runs from k_MinPressure up to 1.
    const float s = u * u * (3.0f - 2.0f * u);
    m_BloodPressure = m_Dead ? 0.0f : k_MinPressure + (1.0f - k_MinPressure) * s;
    const eng::Vec2 pallorHealth = GameConfig::Instance().gore.pallorHealth;
    float p = 0.0f;
    // Pallor runs from 0 at x to 1 at y, and works with x above y: for 0.6 and 0.2, a health of
    // 0.3 gives 0.75. Equal ends would divide by zero, so they mean no pallor.
    if (pallorHealth.x != pallorHealth.y) p = eng::Clamp01((h - pallorHealth.x) / (pallorHealth.y - pallorHealth.x));
    // Compares with the last pallor shown, so small changes add up until they reach the step.
    // Crossing zero always retints, so a healed body does not keep a faint leftover pallor.
    if (std::abs(p - m_Pallor) >= k_RetintStep || ((p > 0.0f) != (m_Pallor > 0.0f))) {
        m_Pallor = p;
        ApplyTint();
    }
}

}  // namespace qm
