// The skinned form of the body: skin openings onto the interior, wound patches on the skin and
// the piece that falls off at a cut.

#include <fmt/format.h>

#include <array>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/body/anatomy/Anatomy.h"
#include "game/body/cut/SeveredPiece.h"
#include "game/body/fit/BodyFit.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/config/GameConfig.h"
#include "game/core/BodyTables.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "game/player/AvatarView.h"

namespace qm {

// Returns false and changes nothing on the body when the bone is gone, is a hand or foot, or the
// skin takes no hole there.
bool Mannequin::OpenSkin(Bone b, eng::Vec3 worldCenter, eng::Vec3 worldAlong, float length, float width) {
    if (!m_Built || !m_Skinned || m_State.IsBoneRemoved(b) || IsHandOrFoot(b)) return false;
    if (!m_Skinned->AddHole(b, worldCenter, worldAlong, length, width)) return false;
    // The interior is built at the first hole and kept, so its fit, materials and layers are those
    // of that moment.
    if (!m_Inside) {
        std::array<eng::Transform*, k_BoneCount> bones{};
        for (int i = 0; i < k_BoneCount; ++i) bones[static_cast<size_t>(i)] = B(static_cast<Bone>(i));
        const TrunkFit fit = BodyFit::MeasureFit(m_Skinned->View());
        const SkinnedBody* skinned = m_Skinned.get();
        // The callback holds a plain pointer, so the skinned body must outlive any use the
        // interior makes of it.
        Anatomy::ParentOf parentOf = [skinned](Bone piece) { return skinned->InsideParent(piece); };
        const int layer = Object().Layer();
        // A body given no gut of its own opens onto the gore hub's.
        std::shared_ptr<eng::Material> guts = gut ? gut : GoreFX::GutMaterial();
        m_Inside = std::make_unique<Anatomy>(
            bones, m_Cfg, GameConfig::Instance().anatomy, fit, fmt::format("character{}", static_cast<int>(bodyType)),
            bone, tissue, std::move(guts), layer, ownHead ? Layers::LocalHidden : layer, std::move(parentOf));
    }
    // Needed at later holes too, because a kept interior may have been hidden since.
    m_Inside->Show(true, m_State);
    return true;
}

// An interior that was built but is now hidden counts as closed.
bool Mannequin::Opened() const { return m_Inside && m_Inside->Visible; }

// The interior is hidden, not destroyed, so the next opening can reuse it.
void Mannequin::CloseSkin() {
    if (m_Skinned) m_Skinned->ClearHoles();
    HideInside();
}

// Leaves the holes in the skin as they are; CloseSkin is the one that clears them.
void Mannequin::HideInside() {
    if (m_Inside) m_Inside->Show(false, m_State);
}

// Reached from CreateSeveredPiece, which has already zeroed both outputs and checked the cut and
// its bone.
eng::GameObject* Mannequin::SkinnedSeveredPiece(const LimbCut& cut, eng::Vec3& cutPointWorld,
                                                eng::Vec3& cutNormalWorld) {
    const Bone cb = cut.Bone();
    const SeveredPieceResult piece = m_Skinned->CreateSeveredPiece(cut);
    // Returning before the wounds are moved keeps them on the body when no piece came off.
    if (!piece.root) return nullptr;
    cutPointWorld = piece.cutPointWorld;
    cutNormalWorld = piece.cutNormalWorld;
    // The plane is in the space of the cut bone, as are the wound centres it is tested against.
    MoveWoundsToPiece(piece.root->GetTransform(), LimbChains::ChainOf(cb), LimbChains::Order(cb), cb,
                      PlaneFor(cb, cut));
    return piece.root;
}

}  // namespace qm
