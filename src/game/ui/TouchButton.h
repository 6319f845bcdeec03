#pragma once
// A 3D button pressed by a fingertip, as on a real panel. Each new entry of the fingertip into the
// button's box presses once, at most once per `repeatDelay`; a finger resting inside never presses
// again. A `frontOnly` button counts only entries through its face, which looks toward local -z.
// Coming near ticks, a press clicks, pulses the hand and sinks the face a few millimetres.
//
// Sources: TouchButton.cpp (pressing and animation), TouchButtonLook.cpp (looks and caption).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace eng {
class GameObject;
class Renderer;
class Transform;
}  // namespace eng

namespace qm {

class UiPanel;
class WorldText;

enum class ButtonLook : int32_t { Tag = 0, Primary = 1, Tab = 2, Caution = 3 };

class TouchButton final : public eng::Component {
public:
    static constexpr float k_NearMargin = 0.02f;      // m beside the box that still counts as near
    static constexpr float k_NearReach = 0.09f;       // m in front of the face that counts as near
    static constexpr float k_PressAmplitude = 0.45f;  // haptic strength of a press, 0..1
    static constexpr float k_PressPulse = 0.035f;     // s
    static constexpr float k_PressFade = 5.0f;        // per s: a press animation fades in 0.2 s
    static constexpr float k_HotRate = 6.0f;          // per s, highlight change
    static constexpr float k_NearHot = 0.55f;         // highlight while the finger hovers near
    static constexpr float k_SinkDepth = 0.008f;      // m the face sinks at a press

    eng::Ref<WorldText> label;
    eng::Ref<eng::Renderer> face;  // tinted through "_BaseColor"
    eng::Ref<UiPanel> panel;
    ButtonLook look = ButtonLook::Tag;
    eng::Ref<eng::GameObject> visual;     // its transform sinks when pressed
    eng::Vec3 size{0.24f, 0.09f, 0.08f};  // m: width, height, depth
    float repeatDelay = 0.45f;            // s between two presses at the least
    bool frontOnly = false;
    eng::Color idle{0.32f, 0.33f, 0.36f, 1.0f};
    eng::Color hover{0.45f, 0.62f, 0.90f, 1.0f};
    eng::Color disabled{0.18f, 0.18f, 0.19f, 1.0f};

    eng::Event<> Pressed;

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }
    bool Selected() const { return m_Selected; }
    void SetSelected(bool on) { m_Selected = on; }

    // Shows `text` with the caption colour of the current look; an unchanged caption is left alone.
    void SetLabel(std::string_view text);
    // A press by something other than a finger: no sound, haptic or animation.
    void Press();
    void ApplyLook();

    // One frame of the fingertip test and of the animation, as the frame runs them.
    void Poke(double now);
    void Animate(float dt);

    float Hot() const { return m_Hot; }
    float PressAmount() const { return m_Press; }
    bool Inside() const { return m_Inside; }
    bool Near() const { return m_Near; }

protected:
    void OnFrame() override;

private:
    eng::Color CaptionColor() const;

    eng::MaterialPropertyBlock m_Block;
    bool m_Interactable = true;
    bool m_Selected = false;
    bool m_Inside = false;
    bool m_Near = false;
    bool m_Front = false;
    double m_Cooldown = 0.0;  // s, unscaled: no press counts before this
    float m_Press = 0.0f;
    float m_Hot = 0.0f;
    eng::Vec3 m_VisualHome{0.0f};
    bool m_HasHome = false;
    std::string m_Text;
    eng::Color m_LabelColor{};
    bool m_HasLabelColor = false;
};

}  // namespace qm
