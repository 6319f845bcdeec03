#pragma once
// The look of a rounded parchment panel: the background of boards, buttons and slider bars. It
// scales its quad to the inner size plus the margin and hands the panel shader its nine values
// through the renderer's property block; each setter compares first and touches the renderer only
// on a real change, because boards set their looks on every refresh.

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {
class Renderer;
}

namespace qm {

class UiPanel final : public eng::Component {
public:
    static constexpr float k_SameGlow = 0.002f;    // glow changes smaller than this are not applied
    static constexpr float k_SameSizeSq = 1e-10f;  // m², squared size difference counted as none

    eng::Vec2 size{1.0f, 0.6f};  // m, the inner area
    float radius = 0.003f;       // m, corner radius
    float border = 0.0f;         // m, width of the trim line
    float pad = 0.02f;           // m, margin around the inner area
    eng::Color fill{0.83f, 0.77f, 0.64f, 1.0f};
    eng::Color fillBottom{0.77f, 0.70f, 0.57f, 1.0f};
    eng::Color trim{0.10f, 0.085f, 0.075f, 1.0f};
    eng::Color glowColor{0.10f, 0.085f, 0.075f, 1.0f};
    float glow = 0.0f;  // 0..1, the inner wash

    void Apply();
    void SetGlow(float g);
    void SetColors(eng::Color top, eng::Color bottom, eng::Color trimColor);
    // A flat fill with a wash of `washColor` by `wash`.
    void SetLook(eng::Color fillColor, eng::Color trimColor, eng::Color washColor, float wash);
    void SetSize(eng::Vec2 s);

    // How often the look reached the renderer: a test can tell that a repeated setter did nothing.
    int Applied() const { return m_Applied; }

protected:
    void OnEnable() override { Apply(); }

private:
    eng::MaterialPropertyBlock m_Block;
    eng::Ref<eng::Renderer> m_Renderer;
    int m_Applied = 0;
};

}  // namespace qm
