#include <cmath>
#include <numbers>
#include <string>

#include "engine/math/Scalar.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/ui/BootSplash.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

constexpr float k_Pi = std::numbers::pi_v<float>;

// The shine: a band that crosses the word every k_ShinePeriod s once the word is nearly spelled.
constexpr float k_ShineFrom = 1.44f;                                           // s
constexpr float k_ShinePeriod = 2.4f;                                          // s
constexpr float k_ShineOff = -9.0f;                                            // a band position far off the word
constexpr float k_ShineUntilMorph = 0.3f;                                      // s into the morph after which it stops
constexpr float k_LogoWidth = 4.4f;                                            // logo units the word spans
constexpr eng::Vec3 k_ShineOrigin{-2.2f, -0.5f, 0.0f};                         // logo units, the word's lower left
constexpr eng::Vec3 k_LightDirection{-0.44482562f, 0.71172106f, -0.5436758f};  // logo space, unit
constexpr float k_AmbientRise = 1.2f;                                          // s for the ambient light to come up

constexpr float k_LetterRise = 0.07f;  // logo units a letter rises while it appears
constexpr float k_LetterGrow = 0.1f;   // of its size a letter grows while it appears
constexpr float k_RevealSpan = 1.55f;  // sweep range of a letter's reveal, edge band included
constexpr float k_RevealEdge = 0.25f;  // width of the reveal's glowing edge, of the sweep
constexpr float k_LetterGlow = 0.9f;
constexpr float k_SweepSpan = 1.5f;        // sweep range of the fish letters' removal
constexpr float k_FishLettersGone = 0.6f;  // s into the morph after which the fish letters are hidden
constexpr float k_BobHeight = 0.012f;      // logo units the fish letters bob
constexpr float k_BobRate = 2.4f;          // radians per s
constexpr float k_BobShift = 0.9f;         // radians between neighbouring letters
constexpr float k_DefaultHeight = 0.5f;    // a letter without a height entry

constexpr float k_FishShownFrom = 0.7f;  // s into the morph
constexpr float k_SwimStart = 0.42f;     // s into the fish's reveal before it swims
constexpr float k_SwimRamp = 0.6f;       // s for the swim to build up
constexpr float k_SwimWait = 0.045f;     // swim amount while waiting
constexpr float k_SwimLeave = 0.07f;     // swim amount while leaving
constexpr float k_FishBob = 0.012f;      // fish units
constexpr float k_FishBobRate = 1.3f;    // radians per s
constexpr float k_FishTurn = 4.0f;       // degrees of the fish's slow turn
constexpr float k_FishTurnRate = 0.9f;   // radians per s
constexpr float k_LeaveSpeed = 0.4f;     // fish lengths per s at the start of the exit
constexpr float k_LeaveAccel = 3.2f;     // fish lengths per s² after it
constexpr float k_FishGlow = 0.5f;

constexpr float k_ConnectingFrom = 2.84f;   // s: only a slow sign-in is worth a word
constexpr float k_ConnectingFadeIn = 0.4f;  // s
constexpr float k_OfflineFadeIn = 0.3f;     // s
constexpr float k_TextFadeOut = 0.3f;       // s after the exit

struct SplashIds {
    int reveal = eng::PropertyToId("_Reveal");
    int revealMode = eng::PropertyToId("_RevealMode");
    int sweepOrigin = eng::PropertyToId("_SweepOrigin");
    int sweepAxis = eng::PropertyToId("_SweepAxis");
    int glow = eng::PropertyToId("_Glow");
    int swim = eng::PropertyToId("_Swim");
    int swimPhase = eng::PropertyToId("_SwimPhase");
    int baseColor = eng::PropertyToId("_BaseColor");
};

const SplashIds& Ids() {
    static const SplashIds ids;
    return ids;
}

eng::Vec4 Point(eng::Vec3 p) { return {p.x, p.y, p.z, 1.0f}; }
eng::Vec4 Axis(eng::Vec3 a) { return {a.x, a.y, a.z, 0.0f}; }

void Show(eng::Renderer& renderer, bool shown) {
    if (renderer.Enabled() != shown) renderer.SetEnabled(shown);
}

}  // namespace

void BootSplash::Evaluate(float t) {
    const eng::GameObject* logoObject = logo.Get();
    if (!logoObject) return;
    const eng::Transform* root = &logoObject->GetTransform();
    const float m = m_Morph >= 0.0f && t >= m_Morph ? t - m_Morph : -1.0f;
    const float x = m_Exit >= 0.0f && t >= m_Exit ? t - m_Exit : -1.0f;
    const float s = t - SpellEnd;

    const float scaleX = root->LossyScale().x;
    eng::Shader::SetGlobalVector("_SplashShineOrigin", Point(root->TransformPoint(k_ShineOrigin)));
    eng::Shader::SetGlobalVector("_SplashShineAxis", Axis((root->Right() * 0.55f + root->Up() * 0.35f) /
                                                          std::max(k_LogoWidth * scaleX, 0.0001f)));
    float shine = k_ShineOff;
    if (m <= k_ShineUntilMorph && t >= k_ShineFrom) {
        const float phase = (s + 0.2f) / k_ShinePeriod;
        shine = (phase - std::floor(phase)) * 1.6f - 0.3f;
    }
    eng::Shader::SetGlobalFloat("_SplashShine", shine);
    eng::Shader::SetGlobalVector("_SplashLight", Axis(root->TransformDirection(k_LightDirection)));
    eng::Shader::SetGlobalFloat("_SplashTime", t);
    eng::Shader::SetGlobalFloat("_SplashT", m);
    eng::Shader::SetGlobalFloat("_SplashAmbient", eng::Clamp01(t / k_AmbientRise));
    eng::Shader::SetGlobalFloat("_SplashFade", 1.0f);

    EvaluateLetters(t, m);
    EvaluateFish(t, m, x);
    if (eng::Renderer* motes = particles.Get()) Show(*motes, true);
    EvaluateStatus(t, m, x);
    EvaluateFade(x);
    if (x >= ExitFade) logo.Get()->SetActive(false);
}

void BootSplash::EvaluateLetters(float t, float m) {
    const eng::Transform& root = logo.Get()->GetTransform();
    const float scaleX = root.LossyScale().x;
    const float s = t - SpellEnd;
    const float bob = eng::Clamp01(2.0f * s) * (m < 0.0f ? 1.0f : eng::Clamp01(1.0f - 4.0f * m)) * k_BobHeight;
    const SplashIds& ids = Ids();
    for (size_t i = 0; i < letters.size() && i < m_LetterRest.size(); ++i) {
        eng::Renderer* letter = letters[i].Get();
        if (!letter) continue;
        const int index = static_cast<int>(i);
        const bool fishLetter = index >= split;
        const float r = eng::Clamp01((t - (Lead + LetterStep * static_cast<float>(index))) / LetterReveal);
        const float v = 1.0f - (1.0f - r) * (1.0f - r) * (1.0f - r);
        eng::Transform& pose = letter->GetTransform();
        const Rest& rest = m_LetterRest[i];
        eng::Vec3 position = rest.position + eng::Vec3(0.0f, -k_LetterRise * (1.0f - v), 0.0f);
        if (fishLetter) position.y += bob * std::sin(k_BobRate * t - k_BobShift * static_cast<float>(index));
        pose.SetLocalPosition(position);
        pose.SetLocalScale(rest.scale * (1.0f - k_LetterGrow + k_LetterGrow * v));
        bool shown = r > 0.0f;
        m_Block.Clear();
        if (fishLetter && m >= 0.0f) {
            m_Block.SetFloat(ids.revealMode, 1.0f);
            m_Block.SetFloat(ids.reveal, m * k_SweepSpan / SweepTime - k_RevealEdge);
            m_Block.SetVector(ids.sweepOrigin, Point(root.TransformPoint({fishLettersX.x, 0.0f, 0.0f})));
            m_Block.SetVector(ids.sweepAxis,
                              Axis(root.Right() / (scaleX * std::max(fishLettersX.y - fishLettersX.x, 0.001f))));
            m_Block.SetFloat(ids.glow, 0.0f);
            shown = shown && m < k_FishLettersGone;
        } else {
            const float h = i < letterHeights.size() ? letterHeights[i] : k_DefaultHeight;
            m_Block.SetFloat(ids.revealMode, 0.0f);
            m_Block.SetFloat(ids.reveal, v * k_RevealSpan - k_RevealEdge);
            m_Block.SetVector(ids.sweepOrigin, Point(pose.TransformPoint({0.0f, -h * 0.5f, 0.0f})));
            m_Block.SetVector(ids.sweepAxis, Axis(root.Up() / std::max(scaleX * h, 0.0001f)));
            m_Block.SetFloat(ids.glow, std::sin(k_Pi * r) * k_LetterGlow);
        }
        letter->SetPropertyBlock(m_Block);
        Show(*letter, shown);
    }
}

void BootSplash::EvaluateFish(float t, float m, float x) {
    eng::Renderer* body = fish.Get();
    if (!body) return;
    Show(*body, m >= k_FishShownFrom);
    const float u = m - FishRevealStart;
    const float w = eng::Clamp01(u);
    const float swim = eng::Clamp01((u - k_SwimStart) / k_SwimRamp) * (x >= 0.0f ? k_SwimLeave : k_SwimWait);
    eng::Transform& pose = body->GetTransform();
    eng::Vec3 position = m_FishRest.position + eng::Vec3(0.0f, std::sin(k_FishBobRate * t) * k_FishBob * w, 0.0f);
    if (x >= 0.0f) {
        // It swims off sideways, faster and faster.
        position +=
            (m_FishRest.rotation * eng::k_Right) * ((k_LeaveSpeed * x + k_LeaveAccel * x * x) * m_FishRest.scale.x);
    }
    pose.SetLocalPosition(position);
    pose.SetLocalRotation(m_FishRest.rotation *
                          eng::AngleAxis(std::sin(k_FishTurnRate * t) * k_FishTurn * w, eng::k_Up));
    const SplashIds& ids = Ids();
    m_Block.Clear();
    m_Block.SetFloat(ids.revealMode, 0.0f);
    m_Block.SetFloat(ids.reveal, u * 1.5f / FishRevealTime - k_RevealEdge);
    m_Block.SetVector(ids.sweepOrigin, Point(pose.TransformPoint({fishLengthX.x, 0.0f, 0.0f})));
    m_Block.SetVector(ids.sweepAxis,
                      Axis(pose.Right() / (std::max(fishLengthX.y - fishLengthX.x, 0.001f) * pose.LossyScale().x)));
    m_Block.SetFloat(ids.glow, eng::Clamp01(1.0f - 2.0f * std::abs(u - 0.6f)) * k_FishGlow);
    m_Block.SetFloat(ids.swim, swim);
    m_Block.SetFloat(ids.swimPhase, m_SwimPhase);
    body->SetPropertyBlock(m_Block);
}

void BootSplash::EvaluateStatus(float t, float m, float x) {
    WorldText* text = status.Get();
    if (!text) return;
    std::string line;
    eng::Color color = UiColors::Muted;
    float alpha = 0.0f;
    if (m_Offline >= 0.0f && m_Morph < 0.0f) {
        line = "Can't reach the server";
        color = UiColors::Bad;
        alpha = eng::Clamp01((t - m_Offline) / k_OfflineFadeIn);
    } else if (m < 0.0f && t > k_ConnectingFrom && m_Exit < 0.0f) {
        const int dots = static_cast<int>(std::floor(2.0f * t)) % 3 + 1;
        line = "Connecting" + std::string(static_cast<size_t>(dots), '.');
        alpha = eng::Clamp01((t - k_ConnectingFrom) / k_ConnectingFadeIn);
    }
    if (x >= 0.0f) alpha *= eng::Clamp01(1.0f - x / k_TextFadeOut);
    text->SetText(line, UiColors::WithAlpha(color, alpha));
}

void BootSplash::EvaluateFade(float x) {
    eng::Renderer* quad = fade.Get();
    if (!quad) return;
    float alpha = 0.0f;
    if (x >= 0.0f) alpha = x < ExitFade ? x / ExitFade : 1.0f - (x - ExitFade) / WorldFade;
    alpha = eng::Clamp01(alpha);
    Show(*quad, alpha > 0.001f);
    m_Block.Clear();
    m_Block.SetColor(Ids().baseColor, {0.0f, 0.0f, 0.0f, alpha});
    quad->SetPropertyBlock(m_Block);
}

}  // namespace qm
