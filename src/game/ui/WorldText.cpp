#include "game/ui/WorldText.h"

#include <algorithm>

#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"

namespace qm {
namespace {

// The text's own units: a tenth of a metre per font-size unit and em.
constexpr float k_MetresPerSizeUnit = 0.1f;
// A label this close to the camera (squared, m²) keeps its rotation rather than spin about.
constexpr float k_BillboardMinDistanceSq = 1e-4f;
// Below this, a font's unit size means the face reports no usable metrics.
constexpr float k_MinUnit = 1e-6f;

}  // namespace

eng::Camera* WorldText::MainCamera() {
    for (eng::Camera* camera : eng::Camera::AllEnabled()) {
        if (camera->Object().CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

void WorldText::OnCreate() { Prepare(); }

void WorldText::Prepare() {
    if (m_Ready) return;
    eng::TextRenderer* text = GetComponent<eng::TextRenderer>();
    if (!text) return;
    // One line is lineHeight metres: the font's unit is the line height of a font size of 1.
    if (const eng::FontMetrics* face = text->Metrics()) {
        const float unit = face->scale * (face->ascentLine - face->descentLine) / std::max(face->pointSize, 1.0f) *
                           k_MetresPerSizeUnit;
        if (unit > k_MinUnit) text->SetFontSize(lineHeight / unit);
    }
    m_Ready = true;
}

void WorldText::SetText(std::string_view text, eng::Color color) {
    Prepare();
    eng::TextRenderer* renderer = GetComponent<eng::TextRenderer>();
    if (!renderer) return;
    renderer->SetText(text);  // compares first, so an unchanged text costs no layout
    renderer->SetColor(color);
}

void WorldText::SetColor(eng::Color color) {
    Prepare();
    if (eng::TextRenderer* renderer = GetComponent<eng::TextRenderer>()) renderer->SetColor(color);
}

std::string WorldText::Text() const {
    const eng::TextRenderer* renderer = GetComponent<eng::TextRenderer>();
    return renderer ? renderer->Text() : std::string();
}

void WorldText::OnLateFrame() {
    if (!billboard) return;
    const eng::Camera* camera = MainCamera();
    if (!camera) return;
    eng::Transform& self = GetTransform();
    const eng::Vec3 away = self.Position() - camera->GetTransform().Position();
    if (eng::LengthSquared(away) <= k_BillboardMinDistanceSq) return;
    // Facing along the line from the camera puts the readable side, -z, towards the viewer.
    self.SetRotation(eng::LookRotation(away, eng::k_Up));
}

std::string WorldText::Literal(std::string_view text) {
    // A "<" with another "<" before its ">" is drawn as it stands, and "<b></b>" draws nothing.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        if (c == '<') out += "<b></b>";
    }
    return out;
}

}  // namespace qm
