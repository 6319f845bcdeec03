#pragma once
// A player's treatment supplies as the avatar shows them: a leather pouch with up to four rolled
// bandages and a holder with up to two tourniquet straps on the belt, and a roll or a strap in
// each hand while the player holds one. Built from the unit cube and cylinder the first time the
// avatar's supplies are set; owned by the avatar.
//
// Sources: BeltKit.cpp (pieces, shown supplies), BeltKitMeshes.cpp (the unit cube and cylinder).

#include <array>
#include <memory>

#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
class Transform;
}  // namespace eng

namespace qm {

struct AnatomyConfig;
struct AvatarConfig;

class BeltKit {
public:
    static constexpr int k_Rolls = 4;
    static constexpr int k_Straps = 2;
    static constexpr float k_PouchYaw = -32.0f;      // degrees, the pouch turned toward the front
    static constexpr float k_TourniquetYaw = 32.0f;  // degrees
    static constexpr float k_RollSpacing = 0.018f;   // m between bandage rolls
    static constexpr float k_StrapSpacing = 0.036f;  // m between tourniquet straps
    static constexpr float k_HeldInset = 0.004f;     // m a held piece sits toward the thumb

    // Builds every piece under the pelvis and the hands (a missing hand gets no held pieces), all
    // on `layer`, then shows no supplies.
    BeltKit(eng::Transform& pelvis, eng::Transform* handL, eng::Transform* handR,
            std::shared_ptr<eng::Material> leather, std::shared_ptr<eng::Material> linen, const AnatomyConfig& anatomy,
            const AvatarConfig* avatar, int layer);

    // Roll i shows when i < bandages, strap j when j < tourniquets; each hand shows its roll for a
    // Bandage and its strap for a Tourniquet.
    void Set(int bandages, int tourniquets, Supply left, Supply right);
    // Hiding also hides the held pieces, which hang under the hands rather than the root; showing
    // brings back only the belt, the hands wait for the next Set.
    void SetVisible(bool visible);
    void Destroy();

    eng::GameObject* Root() const;
    // Read by tests and the pictures: which pieces show now.
    bool RollShown(int i) const;
    bool StrapShown(int j) const;
    bool HandRollShown(Hand hand) const;
    bool HandStrapShown(Hand hand) const;

    // The unit meshes every piece is scaled from: a cube of 1 m, and a cylinder of diameter 1 m
    // and height 2 m standing on its middle (BeltKitMeshes.cpp). Made once, shared.
    static std::shared_ptr<eng::Mesh> UnitCube();
    static std::shared_ptr<eng::Mesh> UnitCylinder();

private:
    eng::GameObject& Piece(eng::Transform& parent, const std::shared_ptr<eng::Mesh>& mesh,
                           const std::shared_ptr<eng::Material>& material, eng::Vec3 position, eng::Vec3 euler,
                           eng::Vec3 scale);
    eng::GameObject& Node(eng::Transform& parent, const char* name, eng::Vec3 position, eng::Vec3 euler);
    void BuildHand(eng::Transform* hand, int index, eng::Vec3 wrist);

    int m_Layer = 0;
    std::shared_ptr<eng::Material> m_Leather;
    std::shared_ptr<eng::Material> m_Linen;

    static std::shared_ptr<eng::Mesh> s_Cube;
    static std::shared_ptr<eng::Mesh> s_Cylinder;

    eng::Ref<eng::GameObject> m_Root;
    std::array<eng::Ref<eng::GameObject>, k_Rolls> m_Rolls{};
    std::array<eng::Ref<eng::GameObject>, k_Straps> m_Straps{};
    std::array<eng::Ref<eng::GameObject>, 2> m_HandRoll{};   // left, right
    std::array<eng::Ref<eng::GameObject>, 2> m_HandStrap{};  // left, right
};

}  // namespace qm
