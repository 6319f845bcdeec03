#pragma once
// Three small pieces the body kit shares. FacePose turns four expression weights (jaw, lids, brows,
// mouth) into turns of a character's face bones. CorpseFace holds a corpse's dying expression for a
// moment and then lets it slacken into a dead face. OwnedMesh ties a mesh made at run time to the
// object that shows it, so that the mesh goes with the object.

#include <memory>
#include <span>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/body/skin/CharacterModel.h"

namespace eng {
class GameObject;
class Mesh;
class Transform;
}  // namespace eng

namespace qm {

struct FacePose {
    // The angle in degrees that a face bone turns by for an expression.
    static float Angle(const FaceBone& d, float jaw, float lids, float brows, float mouth);
    // Poses bones[i] from defs[i] for every i both have; missing transforms are skipped.
    static void Apply(std::span<eng::Transform* const> bones, std::span<const FaceBone> defs, float jaw, float lids,
                      float brows, float mouth);
};

class CorpseFace final : public eng::Component {
public:
    static constexpr float k_DeadJaw = 0.36f;   // the slack jaw of a dead face
    static constexpr float k_DeadLids = 0.42f;  // half-closed eyes

    std::vector<eng::Ref<eng::GameObject>> bones;  // the corpse's face bones, in the asset's order
    std::vector<FaceBone> defs;
    float jaw = 0.0f, lids = 0.0f, brows = 0.0f, mouth = 0.0f;  // the expression at death
    float hold = 0.5f;                                          // s the dying expression holds
    float relax = 2.6f;                                         // s it then takes to slacken

    float Age() const { return m_Age; }
    // One frame of `dt` seconds.
    void Advance(float dt);

protected:
    void OnFrame() override;

private:
    float m_Age = 0.0f;
};

class OwnedMesh final : public eng::Component {
public:
    std::shared_ptr<eng::Mesh> mesh;

protected:
    void OnDestroy() override { mesh.reset(); }
};

}  // namespace qm
