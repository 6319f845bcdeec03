// Making a corpse from a dying avatar, the live pool and its limit, keeping, counting, the tint
// and what goes when a corpse does.

#include "game/gore/Corpse.h"

#include <algorithm>
#include <string_view>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/config/GameConfig.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GorePiece.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/player/AvatarView.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {

constexpr std::string_view k_BaseColor = "_BaseColor";
constexpr float k_FirstSpasmMin = 0.25f;  // s after death
constexpr float k_FirstSpasmMax = 0.6f;

eng::Random& CorpseRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0xC0A95E7A11D00D5ull);
    return s_Random;
}

}  // namespace

// Rows are bone, parent and mass share. BuildPhysics walks them once for bodies and again for
// joints, so m_Bodies follows this order. The shares add up to 0.966, not 1.
const std::array<CorpseBoneLayout, Corpse::k_LayoutCount> Corpse::s_Layout{{
    {Bone::Pelvis, std::nullopt, 0.15f},
    {Bone::Chest, Bone::Pelvis, 0.25f},
    {Bone::Neck, Bone::Chest, 0.02f},
    {Bone::Head, Bone::Neck, 0.08f},
    {Bone::UpperArmL, Bone::Chest, 0.03f},
    {Bone::ForearmL, Bone::UpperArmL, 0.02f},
    {Bone::HandL, Bone::ForearmL, 0.008f},
    {Bone::UpperArmR, Bone::Chest, 0.03f},
    {Bone::ForearmR, Bone::UpperArmR, 0.02f},
    {Bone::HandR, Bone::ForearmR, 0.008f},
    {Bone::ThighL, Bone::Pelvis, 0.11f},
    {Bone::ShinL, Bone::ThighL, 0.05f},
    {Bone::FootL, Bone::ShinL, 0.015f},
    {Bone::ThighR, Bone::Pelvis, 0.11f},
    {Bone::ShinR, Bone::ThighR, 0.05f},
    {Bone::FootR, Bone::ShinR, 0.015f},
}};

// Throes draws its bones from here; the pelvis and the neck are left out.
const std::array<Bone, Corpse::k_TwitchCount> Corpse::s_Twitch{
    Bone::ForearmL, Bone::ForearmR, Bone::HandL,  Bone::HandR,     Bone::ShinL,     Bone::ShinR, Bone::FootL,
    Bone::FootR,    Bone::ThighL,   Bone::ThighR, Bone::UpperArmL, Bone::UpperArmR, Bone::Head,  Bone::Chest,
};

// The corpse mass is raised to at least 10 kg first, the result to at least 0.3 kg after. At 70 kg
// a thigh gets 7.7 kg and a hand 0.56 kg; at 30 kg a hand's 0.24 kg becomes 0.3 kg.
float Corpse::BodyMass(float corpseMass, float share) {
    return std::max(k_MinBodyMass, std::max(corpseMass, k_MinCorpseMass) * share);
}

// Also drops corpses already marked for destruction, whose references may still resolve, so they
// take no place in the limit or the count.
void Corpse::DropDead() {
    std::erase_if(s_Live, [](const eng::Ref<Corpse>& c) {
        const Corpse* corpse = c.Get();
        return corpse == nullptr || corpse->IsDestroying() || corpse->Object().IsDestroying();
    });
}

// Clears room in the pool, has the mannequin build the body, fills in the state, then adds physics
// and launches it. The null returns come before anything is changed.
Corpse* Corpse::Create(AvatarView* view, eng::GameObject& owner, const FatalWound& wound,
                       const DismemberState& dismember, eng::Color tint, const std::optional<TorsoCut>& torsoCut) {
    if (DedicatedServer::Active() || view == nullptr) return nullptr;
    Mannequin* body = view->mannequin.Get();
    if (body == nullptr || !body->Built()) return nullptr;
    const GoreConfig& g = GameConfig::Instance().gore;

    DropDead();
    const size_t limit = static_cast<size_t>(std::max(1, g.maxCorpses));
    // Room is made before the new corpse is listed: with a limit of 3 and 3 live, the front one
    // goes and the new one makes 3 again. A configured limit below 1 counts as 1.
    while (!s_Live.empty() && s_Live.size() >= limit) {
        if (Corpse* oldest = s_Live.front().Get()) eng::Scene::Destroy(oldest->Object());
        s_Live.erase(s_Live.begin());
    }

    std::array<eng::Transform*, k_BoneCount> made{};
    std::vector<std::shared_ptr<eng::Mesh>> meshes;
    eng::GameObject& object = body->CreateCorpse(made, &meshes, torsoCut);
    Corpse& corpse = object.AddComponent<Corpse>();
    for (size_t i = 0; i < made.size(); ++i) corpse.bones[i] = made[i] != nullptr ? &made[i]->Object() : nullptr;
    corpse.m_Bisected = torsoCut.has_value();
    corpse.m_Meshes = std::move(meshes);

    const double now = eng::Time::Now();
    corpse.m_Born = now;
    corpse.m_ThroesStrength = g.throesStrength;
    corpse.m_Lifetime = g.corpseLifetime;
    corpse.m_Throes = std::max(0.0f, g.deathThroes);
    corpse.m_NextSpasm = now + CorpseRandom().Range(k_FirstSpasmMin, k_FirstSpasmMax);
    corpse.m_Skin = view->SkinColor();
    s_Live.emplace_back(&corpse);

    corpse.Tint(tint);
    // BuildPhysics reads m_Trunk to end the pelvis and chest boxes at the cut, and m_Bisected to
    // leave out the joint between them, so both must be set first.
    corpse.m_Trunk = torsoCut;
    corpse.BuildPhysics(dismember, g.corpseMass);
    for (size_t i = 0; i < made.size(); ++i) {
        // BuildPhysics fills m_Rbs, so tagging has to follow it; a bone without a body gets no
        // tag.
        if (corpse.m_Rbs[i].Get() == nullptr) continue;
        GorePiece::Tag(corpse.bones[i].Get(), view->ownerId, view->lifeId, GorePiece::k_CorpseBone,
                       static_cast<uint8_t>(i));
    }
    // From here the corpse's object is the owner key, the same one OnDestroy gives to ForgetOwner.
    GoreFX::TransferOwner(&owner, &object);
    corpse.Launch(*view, wound);
    return &corpse;
}

void Corpse::Tint(eng::Color tint) {
    // A block's colour replaces the material's, so each slot takes its own colour times the tint:
    // clothes keep their colours while the whole body greys together.
    eng::MaterialPropertyBlock block;
    for (eng::Renderer* renderer : Object().GetComponentsInChildren<eng::Renderer>(true)) {
        if (dynamic_cast<eng::ParticleSystem*>(renderer) != nullptr) continue;
        if (renderer->Object().GetComponent<WoundDecal>() != nullptr) continue;
        const auto& materials = renderer->Materials();
        if (materials.empty()) continue;
        for (size_t slot = 0; slot < materials.size(); ++slot) {
            const eng::Material* material = materials[slot].get();
            // A material without a base colour counts as white, so its slot takes the plain tint.
            // Otherwise a red of 0.8 under a tint of 0.5 gives 0.4.
            const eng::Color own = material != nullptr && material->Has(eng::PropertyToId(k_BaseColor))
                                       ? material->GetColor(k_BaseColor)
                                       : eng::Color::White();
            block.Clear();
            block.SetColor(k_BaseColor, {own.r * tint.r, own.g * tint.g, own.b * tint.b, own.a * tint.a});
            renderer->SetPropertyBlock(block, static_cast<int>(slot));
        }
    }
}

// Works through the state other methods test: m_Pooled stops the death pool, the largest float is
// an age no corpse reaches, and zero throes make Throes return at once. Once out of s_Live, the
// corpse cannot be picked by Create as the oldest.
void Corpse::Keep() {
    m_Pooled = true;
    m_Lifetime = std::numeric_limits<float>::max();
    m_Throes = 0.0f;
    m_Kept = true;
    std::erase_if(s_Live, [this](const eng::Ref<Corpse>& c) { return c.Get() == this; });
}

int Corpse::Count() {
    DropDead();
    return static_cast<int>(s_Live.size());
}

// Null when the bone is out of range, got no body, or its body is gone.
eng::Rigidbody* Corpse::BodyOf(Bone bone) const {
    const auto i = static_cast<size_t>(bone);
    if (i >= m_Rbs.size()) return nullptr;
    return m_Rbs[i].Get();
}

void Corpse::OnDestroy() {
    std::erase_if(s_Live, [this](const eng::Ref<Corpse>& c) { return c.Get() == this || c.Get() == nullptr; });
    GoreFX::ForgetOwner(&Object());
    m_Meshes.clear();
}

}  // namespace qm
