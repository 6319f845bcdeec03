/*
 * Turns a panel's fields into what is drawn: the setters store new values and call Apply, which
 * scales the quad and hands the whole look to the renderer at once. A field written directly shows
 * only after the next Apply, from a setter that finds a change or on enabling.
 */
#include "game/ui/UiPanel.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/ui/UiColors.h"

namespace qm {
namespace {

struct PanelIds {
    int color = eng::PropertyToId("_Color");
    int color2 = eng::PropertyToId("_Color2");
    int borderColor = eng::PropertyToId("_BorderColor");
    int glowColor = eng::PropertyToId("_GlowColor");
    int size = eng::PropertyToId("_Size");
    int radius = eng::PropertyToId("_Radius");
    int border = eng::PropertyToId("_Border");
    int glow = eng::PropertyToId("_Glow");
    int pad = eng::PropertyToId("_Pad");
};

const PanelIds& Ids() {
    static const PanelIds ids;
    return ids;
}

}  // namespace

void UiPanel::Apply() {
    eng::Renderer* renderer = m_Renderer.Get();
    // Looked up again on each call while there is none; without a renderer the fields keep their
    // values, but scale and count stay as they were.
    if (!renderer) {
        renderer = GetComponent<eng::Renderer>();
        m_Renderer = renderer;
    }
    if (!renderer) return;
    // The margin counts on both sides: 1.0 by 0.6 with a pad of 0.02 gives a quad of 1.04 by 0.64,
    // while the size sent below stays the inner one.
    GetTransform().SetLocalScale({size.x + 2.0f * pad, size.y + 2.0f * pad, 1.0f});
    const PanelIds& ids = Ids();
    m_Block.SetColor(ids.color, fill);
    m_Block.SetColor(ids.color2, fillBottom);
    m_Block.SetColor(ids.borderColor, trim);
    m_Block.SetColor(ids.glowColor, glowColor);
    m_Block.SetVector(ids.size, {size.x, size.y, 0.0f, 0.0f});
    m_Block.SetFloat(ids.radius, radius);
    m_Block.SetFloat(ids.border, border);
    m_Block.SetFloat(ids.glow, glow);
    m_Block.SetFloat(ids.pad, pad);
    renderer->SetPropertyBlock(m_Block);
    ++m_Applied;
}

void UiPanel::SetGlow(float g) {
    // Measured from the last stored glow, so small steps add up: from 0.5, 0.501 is dropped and
    // 0.503 applied.
    if (!(std::abs(g - glow) >= k_SameGlow)) return;
    glow = g;
    Apply();
}

void UiPanel::SetColors(eng::Color top, eng::Color bottom, eng::Color trimColor) {
    if (UiColors::Same(fill, top) && UiColors::Same(fillBottom, bottom) && UiColors::Same(trim, trimColor)) return;
    fill = top;
    fillBottom = bottom;
    trim = trimColor;
    Apply();
}

void UiPanel::SetLook(eng::Color fillColor, eng::Color trimColor, eng::Color washColor, float wash) {
    // The bottom is compared with the same colour as the top, so a gradient is flattened even when
    // its top already matches.
    if (UiColors::Same(fill, fillColor) && UiColors::Same(fillBottom, fillColor) && UiColors::Same(trim, trimColor) &&
        UiColors::Same(glowColor, washColor) && std::abs(wash - glow) < k_SameGlow) {
        return;
    }
    fill = fillColor;
    fillBottom = fillColor;
    trim = trimColor;
    glowColor = washColor;
    glow = wash;
    Apply();
}

void UiPanel::SetSize(eng::Vec2 s) {
    const eng::Vec2 d = s - size;
    if (d.x * d.x + d.y * d.y < k_SameSizeSq) return;
    size = s;
    Apply();
}

}  // namespace qm
