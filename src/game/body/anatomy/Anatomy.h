#pragma once
// The interior of one avatar's body: one object per game bone that has an interior mesh, hung on
// the avatar's bones (or the twist bone the skinned body chooses), shown only while the skin is
// open and never at a cut, and copied onto a corpse. The meshes are built once per body type and
// shared by every avatar of that type for the life of the process.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "engine/scene/Ref.h"
#include "game/body/anatomy/AnatomyMeshes.h"
#include "game/core/DismemberState.h"

namespace eng {
class GameObject;
class Material;
class Transform;
}  // namespace eng

namespace qm {

class Anatomy {
public:
    using ParentOf = std::function<eng::Transform*(Bone)>;

    // `bones` are the avatar's 16 bone transforms (an entry may be null); tissue and gut may be null.
    Anatomy(std::span<eng::Transform* const> bones, const AvatarConfig& av, const AnatomyConfig& an,
            const TrunkFit& fit, const std::string& shapeKey, std::shared_ptr<eng::Material> bone,
            std::shared_ptr<eng::Material> tissue, std::shared_ptr<eng::Material> gut, int layer, int headLayer,
            ParentOf parentOf = nullptr);
    Anatomy(const Anatomy&) = delete;
    Anatomy& operator=(const Anatomy&) = delete;

    bool Visible = false;

    // Shows the pieces that neither lie beyond a cut nor carry one.
    void Show(bool visible, const DismemberState& state);
    // Copies the shown interior onto a corpse's bones (nothing while hidden).
    void CopyTo(std::span<eng::Transform* const> corpseBones, const DismemberState& state, int layer);
    void Destroy();

    eng::GameObject* Piece(Bone bone) const;
    const AnatomyMeshes::Meshes& Meshes() const { return m_Meshes; }

private:
    void Attach(std::span<eng::Transform* const> bones, bool track);
    eng::GameObject& MakePiece(int bone, int layer, eng::Transform& parent) const;

    static std::map<std::string, AnatomyMeshes::Meshes>& Cache();

    std::array<eng::Ref<eng::GameObject>, k_BoneCount> m_Pieces;
    std::vector<std::shared_ptr<eng::Material>> m_Materials;
    AnatomyMeshes::Meshes m_Meshes;
    int m_Layer = 0;
    int m_HeadLayer = 0;
    std::array<eng::Ref<eng::GameObject>, k_BoneCount> m_Bones;  // the objects of the avatar's bones
    ParentOf m_ParentOf;
};

}  // namespace qm
