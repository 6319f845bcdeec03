/*
 * Chooses a button's panel colours and caption colour from its look, its state and the current
 * highlight. Animate calls ApplyLook every frame, so state setters need only store their flag.
 * ApplyLook and SetLabel share the remembered caption colour, which lets both skip needless
 * updates.
 */
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

constexpr float k_SelectedTagWash = 0.7f;    // of the highlight, rubric over a selected tag
constexpr float k_TagWash = 0.3f;            // of the highlight, ink over a plain tag
constexpr float k_CautionHotCaption = 0.5f;  // highlight past which a caution caption turns light
constexpr float k_TabHotCaption = 0.3f;      // highlight past which a tab caption darkens

// The wash is a colour laid over the fill, and amount says how strongly.
struct PanelLook {
    eng::Color fill, trim, wash;
    float amount = 0.0f;
};

// A finger hovering near gives a highlight of 0.55, so a plain tag gets 0.3 * 0.55 = 0.165 of ink
// and a selected one 0.385 of rubric. The clear fills have zero alpha and leave the trim to draw
// the shape.
PanelLook LookOf(ButtonLook look, bool interactable, bool selected, float hot) {
    const eng::Color clearTag = UiColors::WithAlpha(UiColors::Tag, 0.0f);
    const eng::Color clearInk = UiColors::WithAlpha(UiColors::Ink, 0.0f);
    switch (look) {
        case ButtonLook::Primary:
            if (interactable) return {UiColors::Ink, UiColors::Ink, UiColors::Rubric, hot};
            return {UiColors::InkFaint, UiColors::InkFaint, UiColors::Rubric, hot};
        case ButtonLook::Tab:
            // Selection alone decides here: a selected tab takes no wash, and a disabled one looks
            // like any other.
            if (selected) return {UiColors::Rubric, UiColors::Rubric, UiColors::Rubric, 0.0f};
            return {clearInk, clearInk, UiColors::Ink, hot};
        case ButtonLook::Caution:
            if (interactable) return {UiColors::Tag, UiColors::Rubric, UiColors::Rubric, hot};
            return {clearTag, UiColors::InkFaint, UiColors::Rubric, 0.0f};
        case ButtonLook::Tag:
        default:
            if (selected) return {UiColors::Ink, UiColors::Ink, UiColors::Rubric, k_SelectedTagWash * hot};
            if (interactable) return {UiColors::Tag, UiColors::Ink, UiColors::Ink, k_TagWash * hot};
            return {clearTag, UiColors::InkFaint, UiColors::Ink, 0.0f};
    }
}

}  // namespace

// The near highlight of 0.55 already passes both thresholds, so caution and tab captions change
// before the finger touches.
eng::Color TouchButton::CaptionColor() const {
    switch (look) {
        case ButtonLook::Caution:
            if (!m_Interactable) return UiColors::InkFaint;
            return m_Hot > k_CautionHotCaption ? UiColors::Paper : UiColors::Rubric;
        case ButtonLook::Tab:
            return (m_Selected || m_Hot > k_TabHotCaption) ? UiColors::Ink : UiColors::InkSoft;
        case ButtonLook::Primary:
            return UiColors::Paper;
        case ButtonLook::Tag:
        default:
            if (m_Selected) return UiColors::Paper;
            return m_Interactable ? UiColors::Ink : UiColors::InkFaint;
    }
}

void TouchButton::ApplyLook() {
    if (UiPanel* target = panel.Get()) {
        const PanelLook l = LookOf(look, m_Interactable, m_Selected, m_Hot);
        target->SetLook(l.fill, l.trim, l.wash, l.amount);
    }
    WorldText* caption = label.Get();
    if (!caption) return;
    const eng::Color color = CaptionColor();
    // The panel above is updated on every call, but the caption only when its colour differs. The
    // flag forces the first update, when there is no earlier colour to compare.
    if (m_HasLabelColor && UiColors::Same(color, m_LabelColor)) return;
    caption->SetColor(color);
    m_LabelColor = color;
    m_HasLabelColor = true;
}

void TouchButton::SetLabel(std::string_view text) {
    WorldText* caption = label.Get();
    if (!caption) return;
    // With the same text, a changed colour is left to ApplyLook. Until a first colour is recorded,
    // even an equal text goes through.
    if (m_HasLabelColor && text == m_Text) return;
    m_Text = std::string(text);
    m_LabelColor = CaptionColor();
    m_HasLabelColor = true;
    caption->SetText(m_Text, m_LabelColor);
}

}  // namespace qm
