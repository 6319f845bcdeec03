/*
 * Turns health into the width and colour of a fill. Set stores the fraction and the bleed and
 * resizes the fill at once, while OnLateFrame turns the bar to the camera and works out the colour
 * anew from the stored values, so the pulse runs on between calls to Set.
 */
#include "game/ui/HealthBar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/ui/WorldText.h"

namespace qm {

namespace {

const int& BaseColorId() {
    static const int id = eng::PropertyToId("_BaseColor");
    return id;
}

}  // namespace

void HealthBar::Set(float health, float max, float bleedRate) {
    // A maximum of zero or less gives an empty bar instead of a division by zero.
    m_Fraction = max > 0.0f ? std::clamp(health / max, 0.0f, 1.0f) : 0.0f;
    m_Bleed = bleedRate;
    eng::GameObject* fillObject = fill.Get();
    if (fillObject == nullptr) return;
    eng::Transform* fillTransform = &fillObject->GetTransform();
    eng::Vec3 scale = fillTransform->LocalScale();
    // With a width of 0.4 and half health the fill is 0.2 wide and centred at -0.1, so it spans
    // -0.2 to 0 and its left end stays put.
    scale.x = width * std::max(m_Fraction, k_MinFill);
    fillTransform->SetLocalScale(scale);
    // Anchored at the bar's left end, just in front of its back.
    fillTransform->SetLocalPosition(eng::Vec3(scale.x * 0.5f - width * 0.5f, 0.0f, -k_FillDepth));
}

eng::Color HealthBar::FillColor(double now) const {
    eng::Color c{emptyColor.r + (fullColor.r - emptyColor.r) * m_Fraction,
                 emptyColor.g + (fullColor.g - emptyColor.g) * m_Fraction,
                 emptyColor.b + (fullColor.b - emptyColor.b) * m_Fraction,
                 emptyColor.a + (fullColor.a - emptyColor.a) * m_Fraction};
    if (m_Bleed > k_BleedPulse) {
        // The sine is mapped to 0..1 and then scaled, so the blend to white swings between 0 and
        // 0.25 about every 0.63 s.
        const float k =
            std::clamp((static_cast<float>(std::sin(now * k_PulseRate)) * 0.5f + 0.5f) * k_PulseStrength, 0.0f, 1.0f);
        c.r += (1.0f - c.r) * k;
        c.g += (1.0f - c.g) * k;
        c.b += (1.0f - c.b) * k;
        c.a += (1.0f - c.a) * k;
    }
    return c;
}

void HealthBar::OnLateFrame() {
    if (billboard) {
        if (const eng::Camera* camera = WorldText::MainCamera()) {
            // Points from the camera to the bar, so local -z, where the fill sits, faces the
            // viewer; dropping y keeps the bar upright.
            eng::Vec3 d = GetTransform().Position() - camera->GetTransform().Position();
            d.y = 0.0f;
            // Seen from straight above, the bar keeps its last rotation.
            if (eng::LengthSquared(d) > k_MinFacing) GetTransform().SetRotation(eng::LookRotation(d, eng::k_Up));
        }
    }
    if (eng::Renderer* renderer = fillRenderer.Get()) {
        m_Block.SetColor(BaseColorId(), FillColor(eng::Time::Now()));
        renderer->SetPropertyBlock(m_Block);
    }
}

}  // namespace qm
