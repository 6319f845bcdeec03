/*
 * Hangs gore and kit on an avatar's body: entrails at the pelvis, a belt with bandages and
 * tourniquets, and the bookkeeping for wound decals. The two setters take the wanted state and
 * build their object on the first call that can, so they may be called repeatedly; on a dedicated
 * server they do nothing. Track receives the decals that the wound code adds and ties them to the
 * avatar as stains.
 */
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/Entrails.h"
#include "game/gore/GoreFX.h"
#include "game/player/AvatarView.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {

constexpr int k_GutsLoops = 3;
constexpr eng::Vec3 k_GutsAt{0.0f, 0.08f, 0.11f};  // m in the pelvis's frame: low on the belly
constexpr float k_GutsGash = 0.18f;                // m

}  // namespace

void AvatarView::SetGuts(float amount) {
    if (DedicatedServer::Active() || m_Dead || !GoreFX::On()) return;
    eng::Transform* pelvis = BoneTransform(Bone::Pelvis);
    // Spills only when nothing is out yet; later calls just pass their amount to SetOut. Zero
    // never starts a spill.
    if (amount > 0.0f && pelvis != nullptr && !Entrails::Has(bones)) {
        Entrails* spilled = Entrails::Spill(bones, GameConfig::Instance().avatar, pelvis->TransformPoint(k_GutsAt),
                                            pelvis->Forward(), pelvis->Right(), k_GutsGash, k_GutsLoops);
        if (spilled != nullptr) GoreFX::TrackStain(&Object(), &spilled->Object());
        // OrganEffects reads this flag: once set, a further belly cut asks for one loop only.
        m_Eviscerated = spilled != nullptr;
    }
    Entrails::SetOut(bones, amount);
}

void AvatarView::SetSupplies(int bandages, int tourniquets, Supply left, Supply right) {
    Mannequin* body = mannequin.Get();
    if (DedicatedServer::Active() || body == nullptr || !body->Built()) return;
    // The belt is built once. While pelvis, built body or leather is missing the call returns, and
    // a later call tries again.
    if (!m_Belt) {
        eng::Transform* pelvis = BoneTransform(Bone::Pelvis);
        if (pelvis == nullptr || !body->leather) return;
        const GameConfig& cfg = GameConfig::Instance();
        m_Belt = std::make_unique<BeltKit>(*pelvis, BoneTransform(Bone::HandL), BoneTransform(Bone::HandR),
                                           body->leather, body->linen ? body->linen : body->leather, cfg.anatomy,
                                           &cfg.avatar, Object().Layer());
        m_Belt->SetVisible(!m_Dead);
    }
    m_Belt->Set(bandages, tourniquets, left, right);
}

void AvatarView::Track(WoundDecal* decal, Bone bone) {
    if (decal == nullptr) return;
    // The local human looks out through their own neck and head: marks there would hang in view.
    if (m_LocalHuman && (bone == Bone::Neck || bone == Bone::Head)) decal->Object().SetLayer(Layers::LocalHidden);
    GoreFX::TrackStain(&Object(), &decal->Object());
}

}  // namespace qm
