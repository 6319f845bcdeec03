#pragma once
// The film of blood along a held weapon's blade: rows get coated when the blade passes through a
// body or a hit says so, dry and fade over minutes, drip from the lowest wet row while the blade
// is held still and fly off when it is swung fast. Only on items shaped like the longsword.
//
// Sources: BladeBlood.cpp (creation, coat, clear, colours), BladeBloodFrame.cpp (the body scan,
// drying, drips and cast-off each frame).

#include <array>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace eng

namespace qm {

class NetworkSword;

class BladeBlood final : public eng::Component {
public:
    static constexpr int k_Segments = 20;
    static constexpr int k_Rows = 21;
    static constexpr float k_ScanInterval = 0.05f;  // s between body scans
    static constexpr float k_CoatSlack = 0.02f;     // blade fraction added on both sides of a coat

    std::shared_ptr<eng::Material> material;  // the film, set on the template

    // Coats the rows between two blade fractions (a hit's entry and exit along the blade).
    void AddCoat(float f0, float f1, float amount);
    void Clear();
    float Coat(int row) const { return m_Coat[static_cast<size_t>(row)]; }
    float Wet(int row) const { return m_Wet[static_cast<size_t>(row)]; }
    // The blade fraction of a row.
    static float FracOf(int row);

protected:
    // Off on a dedicated server; elsewhere builds the film under the item, hidden.
    void OnCreate() override;
    // Scans bodies, drips, flings, dries and shows the film (BladeBloodFrame.cpp).
    void OnFrame() override;
    void OnDestroy() override;

private:
    void UploadColors();

    std::array<float, k_Rows> m_Coat{};
    std::array<float, k_Rows> m_Wet{};
    std::array<eng::Vec3, k_Rows> m_PrevPoint{};
    std::vector<eng::Color32> m_Colors;
    std::shared_ptr<eng::Mesh> m_Mesh;  // owned
    eng::Ref<eng::MeshRenderer> m_Renderer;
    eng::Ref<NetworkSword> m_Sword;
    bool m_Dirty = false;
    bool m_HasPrev = false;
    bool m_Any = false;
    float m_DripAccum = 0.0f;
    double m_LastScan = 0.0;  // game time
};

}  // namespace qm
