#pragma once
// Lights: the sun (a directional light, the brightest enabled one counts, and it alone casts
// shadows) and point lights (the nearest few to each camera light the scene).

#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace eng {

enum class LightType : uint8_t { Directional, Point };
enum class LightShadows : uint8_t { None, Hard, Soft };

class Light final : public Component {
public:
    Light() = default;
    explicit Light(LightType type) : m_Type(type) {}
    ~Light() override;

    LightType Type() const { return m_Type; }
    void SetType(LightType type) { m_Type = type; }
    Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    float Intensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    // Point lights: the distance (m) at which their light has faded to nothing.
    float Range() const { return m_Range; }
    void SetRange(float range) { m_Range = range; }
    LightShadows Shadows() const { return m_Shadows; }
    void SetShadows(LightShadows shadows) { m_Shadows = shadows; }
    // 0..1: how dark a full shadow is.
    float ShadowStrength() const { return m_ShadowStrength; }
    void SetShadowStrength(float strength) { m_ShadowStrength = strength; }

    static const std::vector<Light*>& AllEnabled();
    // The scene's sun: the brightest enabled directional light, or none.
    static Light* Sun();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    LightType m_Type = LightType::Directional;
    Color m_Color = Color::White();
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;  // m
    LightShadows m_Shadows = LightShadows::None;
    float m_ShadowStrength = 1.0f;
    bool m_Listed = false;
};

}  // namespace eng
