#pragma once
// A slider dragged by a fingertip: while a fingertip is on the track, the value follows its place
// along the track, with a light haptic tick as it moves. The knob and the fill bar are laid out
// from the value; the value text shows it through `format`, or with two decimals.

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
}

namespace qm {

class UiPanel;
class WorldText;

class UiSlider final : public eng::Component {
public:
    static constexpr float k_ReachX = 0.03f;         // m beyond either end of the track that still drags
    static constexpr float k_ReachY = 0.045f;        // m above or below the track
    static constexpr float k_ReachZ = 0.06f;         // m in front of or behind the track
    static constexpr float k_Step = 0.004f;          // of the range: smaller moves are not applied
    static constexpr float k_TickInterval = 0.06f;   // s between two haptic ticks at the least
    static constexpr float k_TickAmplitude = 0.12f;  // 0..1
    static constexpr float k_TickPulse = 0.01f;      // s
    static constexpr float k_MinFillWidth = 0.004f;  // m: an empty bar keeps a sliver

    float width = 0.42f;  // m, the track's length
    float min = 0.0f;
    float max = 1.0f;
    float value = 0.5f;
    eng::Ref<UiPanel> track;
    eng::Ref<UiPanel> fillBar;
    eng::Ref<eng::GameObject> knob;
    eng::Ref<WorldText> valueText;
    std::function<std::string(float)> format;

    eng::Event<float> Changed;

    void SetValue(float v, bool notify);
    bool Touching() const { return m_Touching; }
    // The knob's fraction of the way along the track.
    float Fraction() const;

    // One frame of the fingertip test, as the frame runs it.
    void Poke(double now);

protected:
    void OnStart() override { Layout(); }
    void OnFrame() override;

private:
    void Layout();

    bool m_Touching = false;
    double m_LastTick = -1.0e9;  // s, unscaled
};

}  // namespace qm
