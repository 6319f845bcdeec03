#pragma once
// One mark drawn on a body surface: an open gash, a bruise, a blood streak, a soaked patch of cloth
// or a bandage. The body hands it a small patch mesh that hugs its surface; the decal owns that mesh,
// drives the wound shader's opening after an optional delay and then goes idle with its final look
// kept in its property block.

#include <memory>

#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace eng {
class Mesh;
class MeshRenderer;
class Transform;
}  // namespace eng

namespace qm {

// The shader reads the kind as a float.
struct WoundKind {
    static constexpr float Gash = 0.0f;
    static constexpr float Bruise = 1.0f;
    static constexpr float Streak = 2.0f;
    static constexpr float Soak = 4.0f;
    static constexpr float Bandage = 5.0f;
};

class WoundDecal final : public eng::Component {
public:
    static constexpr float k_MinOpenTime = 0.01f;  // s
    static constexpr float k_MaxSeed = 100.0f;

    // Written by the body after creation, to hide decals beyond a cut.
    Bone bone = Bone::Pelvis;
    eng::Vec3 localCenter;  // in that bone's frame

    // A new decal object under `parent` (its placement reset: patches are built in the parent's
    // frame) drawing `mesh`, which it then owns.
    static WoundDecal& Create(eng::Transform& parent, std::shared_ptr<eng::Mesh> mesh,
                              std::shared_ptr<eng::Material> material, float kind, eng::Vec4 gash, float openTime,
                              float delay = 0.0f, float target = 1.0f, eng::Vec4 inside = eng::Vec4(0.0f));
    // The opening curve of a kind at t in 0..1 of its opening time.
    static float Curve(float kind, float t);

    // Writes every shader value with this opening.
    void Apply(float open);

    float Kind() const { return m_Kind; }
    float Seed() const { return m_Seed; }
    float OpenTime() const { return m_OpenTime; }
    const std::shared_ptr<eng::Mesh>& PatchMesh() const { return m_Mesh; }
    eng::MeshRenderer* Renderer() const { return m_Renderer.Get(); }

protected:
    void OnFrame() override;
    void OnDestroy() override;

private:
    eng::Ref<eng::MeshRenderer> m_Renderer;
    eng::MaterialPropertyBlock m_Block;
    std::shared_ptr<eng::Mesh> m_Mesh;
    float m_Born = 0.0f;       // game time, s
    float m_OpenTime = 0.01f;  // s
    float m_Target = 1.0f;
    float m_Delay = 0.0f;  // s
    eng::Vec4 m_Gash;
    eng::Vec4 m_Inside;
    float m_Kind = WoundKind::Gash;
    float m_Seed = 0.0f;
};

}  // namespace qm
