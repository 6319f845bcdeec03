#pragma once
// A brazier's fire, made in code from one scale: a flame particle system, a spray of embers, a thin
// drift of smoke and a point light that flickers. The flame material (texture, blending) is set in
// the scene and shared by the flames and embers.

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {
class Light;
class Material;
class ParticleSystem;
}  // namespace eng

namespace qm {

class BrazierFire final : public eng::Component {
public:
    std::shared_ptr<eng::Material> flameMaterial;
    float lightRange = 7.0f;      // m
    float lightIntensity = 2.2f;  // at scale 1; scaled once at start
    float scale = 1.0f;           // clamped to 0.2..3 at start
    // The smoke's material; without one the fire has no smoke.
    std::shared_ptr<eng::Material> smokeMaterial;

    // The look the game's braziers are given in their scenes: additive flames on a teardrop that
    // is brightest low down, and soft smoke blended over what is behind.
    static std::shared_ptr<eng::Material> MakeFlameMaterial();
    static std::shared_ptr<eng::Material> MakeSmokeMaterial();

    static constexpr float k_MinScale = 0.2f;
    static constexpr float k_MaxScale = 3.0f;

    eng::Light* FireLight() const;
    eng::ParticleSystem* Flames() const;
    eng::ParticleSystem* Embers() const;
    eng::ParticleSystem* Smoke() const;
    float Seed() const { return m_Seed; }
    // The light's intensity at a game time, flicker included.
    float FlickerAt(double gameTime) const;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    eng::ParticleSystem& MakeEmitter(const char* name, const std::shared_ptr<eng::Material>& material);

    eng::Ref<eng::Light> m_Light;
    eng::Ref<eng::ParticleSystem> m_Flames;
    eng::Ref<eng::ParticleSystem> m_Embers;
    eng::Ref<eng::ParticleSystem> m_Smoke;
    float m_Seed = 0.0f;  // 0..100: where in the flicker this fire starts
};

}  // namespace qm
