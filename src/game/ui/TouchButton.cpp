/*
 * Turns the nearest fingertip's position into presses and highlight, then animates the result.
 * Poke runs before Animate in a frame, so a press shows at once. The inside, near and front flags
 * carry over from the last frame, and entries are found by comparing against them.
 */
#include "game/ui/TouchButton.h"

#include <cmath>
#include <numbers>

#include "engine/math/Scalar.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/player/LocalPlayerRig.h"
#include "game/ui/UiPoke.h"
#include "game/ui/UiSound.h"

namespace qm {

void TouchButton::OnFrame() {
    Poke(eng::Time::UnscaledNow());
    Animate(eng::Time::UnscaledDelta());
}

void TouchButton::Poke(double now) {
    eng::Vec3 p{0.0f};
    Hand hand = Hand::None;
    if (!m_Interactable || !UiPoke::NearestTip(GetTransform(), p, hand)) {
        // Clearing the flags makes a finger already inside count as a new entry once the button
        // can be pressed again; a frontOnly button then still needs an approach through its face.
        m_Front = false;
        m_Inside = false;
        m_Near = false;
        return;
    }
    const float hx = size.x * 0.5f, hy = size.y * 0.5f, hz = size.z * 0.5f;
    const bool footprint = std::abs(p.x) <= hx && std::abs(p.y) <= hy;
    const bool inside = footprint && std::abs(p.z) <= hz;
    const bool front = footprint && p.z < -hz;  // the face looks toward -z
    const bool near = std::abs(p.x) <= hx + k_NearMargin && std::abs(p.y) <= hy + k_NearMargin &&
                      -k_NearReach - hz < p.z && p.z <= hz;

    // Here m_Front still holds the last frame's answer, which tells which side the finger came
    // from.
    if (!inside || m_Inside) {
        m_Front = front;
        if (near && !inside && !m_Near) UiSound::Tick(GetTransform().Position());
        m_Inside = inside;
    } else {
        // The fingertip has just come in.
        if (frontOnly && !m_Front) {
            // From the side or from behind: it has to leave and come in again through the face.
            m_Front = false;
            // Marked inside without a press, so the following frames don't see another entry.
            m_Inside = true;
            m_Near = near;
            return;
        }
        m_Front = front;
        if (now >= m_Cooldown) {
            m_Cooldown = now + repeatDelay;
            if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) rig->SendHaptic(hand, k_PressAmplitude, k_PressPulse);
            UiSound::Click(GetTransform().Position());
            m_Press = 1.0f;
            Pressed.Raise();
        }
        // An entry during the cooldown is lost, not queued.
        m_Inside = true;
    }
    m_Near = near;
}

void TouchButton::Animate(float dt) {
    // The press fades linearly from 1 and keeps the highlight from dropping below it meanwhile.
    m_Press = eng::MoveTowards(m_Press, 0.0f, k_PressFade * dt);
    float target = 0.0f;
    if (m_Interactable) target = m_Inside ? 1.0f : (m_Near ? k_NearHot : 0.0f);
    target = std::max(target, m_Press);
    m_Hot = eng::MoveTowards(m_Hot, target, k_HotRate * dt);
    if (eng::GameObject* moving = visual.Get()) {
        eng::Transform* sink = &moving->GetTransform();
        // The rest position is taken once, at the first animated frame, and the sink is added to
        // it so offsets never pile up.
        if (!m_HasHome) {
            m_VisualHome = sink->LocalPosition();
            m_HasHome = true;
        }
        // The sine eases the return: at half fade the face is still about 5.7 of its 8 mm deep.
        const float depth = k_SinkDepth * std::sin(m_Press * std::numbers::pi_v<float> * 0.5f);
        sink->SetLocalPosition(m_VisualHome + eng::Vec3(0.0f, 0.0f, depth));
    }
    ApplyLook();
    if (eng::Renderer* renderer = face.Get()) {
        const eng::Color tint = !m_Interactable ? disabled : (m_Inside ? hover : idle);
        static const int s_BaseColor = eng::PropertyToId("_BaseColor");
        if (!m_Block.Has(s_BaseColor) || m_Block.GetColor(s_BaseColor) != tint) {
            m_Block.SetColor(s_BaseColor, tint);
            renderer->SetPropertyBlock(m_Block);
        }
    }
}

// Ignores the repeat delay and doesn't start one.
void TouchButton::Press() {
    if (m_Interactable) Pressed.Raise();
}

}  // namespace qm
