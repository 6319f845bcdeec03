#pragma once
// The small bar over a fighter (and on the local player's wrist) that shows health as a fill from
// the left, red when empty to green when full, pulsing lighter while the fighter bleeds. The
// replicated player sets it whenever its health changes; each late frame it turns about the
// vertical to face the camera.
//
// Sources: HealthBar.cpp.

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
class Renderer;
}  // namespace eng

namespace qm {

class HealthBar final : public eng::Component {
public:
    static constexpr float k_MinFill = 0.0001f;      // of the width: an empty bar keeps a sliver
    static constexpr float k_FillDepth = 0.001f;     // m the fill sits in front of the bar's back
    static constexpr float k_BleedPulse = 0.05f;     // health points per second above which it pulses
    static constexpr float k_PulseRate = 10.0f;      // radians per second
    static constexpr float k_PulseStrength = 0.25f;  // of the way to white at the pulse's top
    static constexpr float k_MinFacing = 0.0001f;    // squared m below which the bar keeps its rotation

    eng::Ref<eng::GameObject> fill;  // the fill quad's object
    eng::Ref<eng::Renderer> fillRenderer;
    bool billboard = true;
    eng::Color fullColor{0.25f, 0.85f, 0.30f, 1.0f};
    eng::Color emptyColor{0.90f, 0.15f, 0.12f, 1.0f};
    float width = 0.4f;  // m, the full bar

    void Set(float health, float max, float bleedRate);

    float Fraction() const { return m_Fraction; }
    float Bleed() const { return m_Bleed; }
    // The fill's colour at game time `now`.
    eng::Color FillColor(double now) const;

protected:
    void OnLateFrame() override;

private:
    eng::MaterialPropertyBlock m_Block;
    float m_Fraction = 1.0f;
    float m_Bleed = 0.0f;
};

}  // namespace qm
