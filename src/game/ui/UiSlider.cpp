/*
 * Turns a fingertip's place into a value and the value into a layout. Each frame Poke tests the
 * nearest tip against a box around the track and passes a large enough move to SetValue, which
 * clamps, lays out the parts and raises Changed.
 */
#include "game/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/player/LocalPlayerRig.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/UiPoke.h"
#include "game/ui/UiSound.h"
#include "game/ui/WorldText.h"

namespace qm {

// An empty range gives 0 instead of a division by zero.
float UiSlider::Fraction() const { return min < max ? (value - min) / (max - min) : 0.0f; }

void UiSlider::Layout() {
    const float f = Fraction();
    const float half = width * 0.5f;
    if (eng::GameObject* k = knob.Get()) {
        eng::Transform& t = k->GetTransform();
        t.SetLocalPosition({f * width - half, 0.0f, t.LocalPosition().z});
    }
    if (UiPanel* bar = fillBar.Get()) {
        bar->SetSize({std::max(f * width, k_MinFillWidth), bar->size.y});
        eng::Transform& t = bar->GetTransform();
        // The bar is placed by its centre, so it shifts as it grows to keep its left end still: at
        // width 0.42 and fraction 0.5 it is 0.21 wide, centred at -0.105, and starts at -0.21.
        t.SetLocalPosition({f * width * 0.5f - half, 0.0f, t.LocalPosition().z});
    }
    if (WorldText* text = valueText.Get()) {
        text->SetText(format ? format(value) : fmt::format("{:.2f}", value), UiColors::InkSoft);
    }
}

void UiSlider::SetValue(float v, bool notify) {
    value = min < max ? eng::Clamp(v, min, max) : min;
    // Laid out before the event, so listeners find the slider already showing the new value.
    Layout();
    if (notify) Changed.Raise(value);
}

void UiSlider::OnFrame() { Poke(eng::Time::UnscaledNow()); }

void UiSlider::Poke(double now) {
    eng::Vec3 p{0.0f};
    Hand hand = Hand::None;
    const bool found = UiPoke::NearestTip(GetTransform(), p, hand);
    const bool touching =
        found && std::abs(p.x) <= width * 0.5f + k_ReachX && std::abs(p.y) <= k_ReachY && std::abs(p.z) <= k_ReachZ;
    if (touching) {
        // At width 0.42 a tip at x = 0.105 gives 0.75; one at 0.23 is past the end but still in
        // reach, and clamps to 1.
        const float along = width > 0.0f ? eng::Clamp01((p.x + width * 0.5f) / width) : 0.0f;
        const float v = min + (max - min) * along;
        if (std::abs(v - value) > k_Step * (max - min)) {
            SetValue(v, true);
            // Only the haptic is held back; the value still follows on every frame.
            if (now - m_LastTick > k_TickInterval) {
                if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
                    rig->SendHaptic(hand, k_TickAmplitude, k_TickPulse);
                }
                m_LastTick = now;
            }
        }
        if (!m_Touching) UiSound::Tick(GetTransform().Position());
    }
    // Stored after the test above, which needs last frame's state to sound once per touch.
    m_Touching = touching;
    if (UiPanel* bar = track.Get()) bar->SetGlow(touching ? 1.0f : 0.0f);
}

}  // namespace qm
