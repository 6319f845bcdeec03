/*
 * Builds a fire once at start and afterwards changes only its light. OnStart clamps the scale,
 * then creates child objects for the particle emitters and the light, with settings derived from
 * that scale. Each frame OnFrame asks FlickerAt for an intensity, which depends on the game time,
 * the fire's seed and the lightIntensity that OnStart has already scaled.
 */
#include "game/feedback/BrazierFire.h"

#include <cmath>

#include "engine/math/Noise.h"
#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace qm {
namespace {

// Where each fire starts in its flicker; one sequence for the process, so no two fires match.
eng::Random& SeedSource() {
    // The static reference is bound on the first call, so later calls go on drawing from the same
    // generator.
    static eng::Random& s_Random = eng::ProcessRandom(0xB7A21E5F1A3Cull);
    return s_Random;
}

constexpr float k_EmitterTilt = -90.0f;  // degrees about x: the emitters' +z turns up

// Flames
constexpr float k_FlameLifeMin = 0.45f;  // s
constexpr float k_FlameLifeMax = 0.8f;
constexpr float k_FlameSpeedMin = 0.5f;  // m/s at scale 1
constexpr float k_FlameSpeedMax = 1.1f;
constexpr float k_FlameSizeMin = 0.18f;  // m at scale 1
constexpr float k_FlameSizeMax = 0.32f;
// Room to spare: 40 flames per second living at most 0.8 s means about 32 alive at once.
constexpr int k_FlameMax = 80;
constexpr float k_FlameRateSmall = 26.0f;  // per s, below the small-fire scale
constexpr float k_FlameRate = 40.0f;
// A step, not a blend: scale 0.79 emits 26 flames per second, scale 0.8 emits 40.
constexpr float k_SmallFireScale = 0.8f;
constexpr float k_FlameRadius = 0.22f;  // m at scale 1
constexpr float k_FlameNoiseStrength = 0.4f;
constexpr float k_FlameNoiseFrequency = 1.5f;

// Embers
constexpr float k_EmberLifeMin = 1.2f;  // s
constexpr float k_EmberLifeMax = 2.4f;
constexpr float k_EmberSpeedMin = 0.8f;  // m/s
constexpr float k_EmberSpeedMax = 1.8f;
constexpr float k_EmberSizeMin = 0.015f;  // m
constexpr float k_EmberSizeMax = 0.03f;
constexpr int k_EmberMax = 40;
constexpr float k_EmberRate = 6.0f;    // per s at scale 1 or more
constexpr float k_EmberRadius = 0.2f;  // m at scale 1
constexpr float k_EmberNoiseStrength = 0.8f;
constexpr float k_EmberNoiseFrequency = 0.8f;

// Smoke: a few slow, wide, faint puffs that rise above the flames and spread.
constexpr float k_SmokeLifeMin = 2.5f;  // s
constexpr float k_SmokeLifeMax = 4.0f;
constexpr float k_SmokeSpeedMin = 0.35f;  // m/s at scale 1
constexpr float k_SmokeSpeedMax = 0.6f;
constexpr float k_SmokeSizeMin = 0.25f;  // m at scale 1
constexpr float k_SmokeSizeMax = 0.4f;
// The longest-lived puffs at the full rate come to 8 * 4 = 32, so the cap does not cut the drift
// short.
constexpr int k_SmokeMax = 40;
constexpr float k_SmokeRate = 8.0f;     // per s at scale 1 or more
constexpr float k_SmokeHeight = 0.45f;  // m above the brazier at scale 1
constexpr float k_SmokeRadius = 0.12f;  // m at scale 1
constexpr float k_SmokeNoiseStrength = 0.5f;
constexpr float k_SmokeSpread = 20.0f;  // degrees off straight up
constexpr float k_SmokeNoiseFrequency = 0.6f;

// Light
constexpr float k_LightHeight = 0.35f;  // m at scale 1
constexpr eng::Color k_LightColor{1.0f, 0.6f, 0.28f, 1.0f};
constexpr float k_FlickerRate = 7.0f;  // noise steps per second
// The second noise coordinate stays fixed, so every fire walks along the same line of noise and
// differs only by its seed.
constexpr float k_FlickerNoiseRow = 0.3f;

}  // namespace

eng::Light* BrazierFire::FireLight() const { return m_Light.Get(); }
eng::ParticleSystem* BrazierFire::Flames() const { return m_Flames.Get(); }
eng::ParticleSystem* BrazierFire::Embers() const { return m_Embers.Get(); }
// Set only when there is a smoke material, so callers must allow for null.
eng::ParticleSystem* BrazierFire::Smoke() const { return m_Smoke.Get(); }

// Makes a child emitter at the fire's origin and hands it back stopped. The caller fills in the
// settings first and must then call Play itself.
eng::ParticleSystem& BrazierFire::MakeEmitter(const char* name, const std::shared_ptr<eng::Material>& material) {
    eng::GameObject& child = eng::GameObject::Create(name, &GetTransform());
    eng::Transform& t = child.GetTransform();
    t.SetLocalPosition(eng::Vec3(0.0f));
    // The fire's scale goes in through speeds, sizes and radii in the settings, so the child's own
    // scale stays at one.
    t.SetLocalScale(eng::k_One3);
    t.SetLocalRotation(eng::Euler(k_EmitterTilt, 0.0f, 0.0f));
    eng::ParticleSystem& system = child.AddComponent<eng::ParticleSystem>();
    system.Stop(true);
    system.SetMaterial(material);
    system.SetCastShadows(false);
    system.SetReceiveShadows(false);
    return system;
}

void BrazierFire::OnStart() {
    m_Seed = 100.0f * SeedSource().Next01();
    // A NaN compares false with both bounds, so non-finite values are replaced before clamping and
    // cannot spread into the sizes below. A scale of 5 becomes 3, but infinity becomes 1. The
    // result is written back to the public field.
    scale = eng::Clamp(eng::IsFinite(scale) ? scale : 1.0f, k_MinScale, k_MaxScale);
    // Capped at 1 for rates and light: at scale 3 the flames are three times as large, yet the
    // embers still come at 6 per second.
    const float s1 = eng::Clamp01(scale);

    eng::ParticleSystem& flames = MakeEmitter("Flames", flameMaterial);
    {
        eng::ParticleSettings& f = flames.Settings();
        f.looping = true;
        f.startLifetime = {k_FlameLifeMin, k_FlameLifeMax};
        f.startSpeed = {k_FlameSpeedMin * scale, k_FlameSpeedMax * scale};
        f.startSize = {k_FlameSizeMin * scale, k_FlameSizeMax * scale};
        f.startColorA = {1.0f, 0.55f, 0.15f, 0.9f};
        f.startColorB = {1.0f, 0.8f, 0.35f, 0.9f};
        f.space = eng::ParticleSpace::World;
        f.maxParticles = k_FlameMax;
        f.rateOverTime = scale < k_SmallFireScale ? k_FlameRateSmall : k_FlameRate;
        f.shape = eng::ParticleShape::Circle;
        f.shapeRadius = k_FlameRadius * scale;
        eng::Gradient colors;
        colors.AddColorKey(0.0f, {1.0f, 0.85f, 0.5f, 1.0f});
        colors.AddColorKey(0.5f, {1.0f, 0.4f, 0.1f, 1.0f});
        colors.AddColorKey(1.0f, {0.4f, 0.1f, 0.05f, 1.0f});
        // Flames fade in over the first 15% of their life instead of popping up: one that lives
        // 0.6 s is at full alpha after 0.09 s.
        colors.AddAlphaKey(0.0f, 0.0f);
        colors.AddAlphaKey(0.15f, 1.0f);
        colors.AddAlphaKey(1.0f, 0.0f);
        f.colorOverLifetime = colors;
        f.sizeOverLifetime = eng::Curve::EaseInOut(1.0f, 0.2f);
        f.noiseStrength = k_FlameNoiseStrength;
        f.noiseFrequency = k_FlameNoiseFrequency;
    }
    flames.Play();
    m_Flames = flames;

    eng::ParticleSystem& embers = MakeEmitter("Embers", flameMaterial);
    {
        eng::ParticleSettings& e = embers.Settings();
        e.looping = true;
        e.startLifetime = {k_EmberLifeMin, k_EmberLifeMax};
        // Speed and size ignore the scale, so a spark looks the same over a small brazier as over
        // a large one. Only the rate and the radius follow the fire.
        e.startSpeed = {k_EmberSpeedMin, k_EmberSpeedMax};
        e.startSize = {k_EmberSizeMin, k_EmberSizeMax};
        e.startColorA = {1.0f, 0.6f, 0.2f, 1.0f};
        e.startColorB = e.startColorA;
        e.space = eng::ParticleSpace::World;
        e.maxParticles = k_EmberMax;
        e.rateOverTime = k_EmberRate * s1;
        e.shape = eng::ParticleShape::Circle;
        e.shapeRadius = k_EmberRadius * scale;
        eng::Gradient colors;
        colors.AddColorKey(0.0f, {1.0f, 0.7f, 0.3f, 1.0f});
        colors.AddColorKey(1.0f, {1.0f, 0.3f, 0.05f, 1.0f});
        colors.AddAlphaKey(0.0f, 1.0f);
        colors.AddAlphaKey(1.0f, 0.0f);
        e.colorOverLifetime = colors;
        e.noiseStrength = k_EmberNoiseStrength;
        e.noiseFrequency = k_EmberNoiseFrequency;
    }
    embers.Play();
    m_Embers = embers;

    if (smokeMaterial) {
        eng::ParticleSystem& smoke = MakeEmitter("Smoke", smokeMaterial);
        // Replaces the origin that MakeEmitter set, so it has to come after that call. At scale 2
        // the puffs start 0.9 m up.
        smoke.GetTransform().SetLocalPosition({0.0f, k_SmokeHeight * scale, 0.0f});
        eng::ParticleSettings& m = smoke.Settings();
        m.looping = true;
        m.startLifetime = {k_SmokeLifeMin, k_SmokeLifeMax};
        m.startSpeed = {k_SmokeSpeedMin * scale, k_SmokeSpeedMax * scale};
        m.startSize = {k_SmokeSizeMin * scale, k_SmokeSizeMax * scale};
        m.startColorA = {0.22f, 0.2f, 0.19f, 0.22f};
        m.startColorB = {0.32f, 0.3f, 0.28f, 0.22f};
        m.space = eng::ParticleSpace::World;
        m.maxParticles = k_SmokeMax;
        m.rateOverTime = k_SmokeRate * s1;
        m.shape = eng::ParticleShape::Circle;
        m.shapeRadius = k_SmokeRadius * scale;
        m.shapeSpread = k_SmokeSpread;
        eng::Gradient colors;
        colors.AddColorKey(0.0f, {0.5f, 0.45f, 0.4f, 1.0f});
        colors.AddColorKey(1.0f, {1.0f, 1.0f, 1.0f, 1.0f});
        colors.AddAlphaKey(0.0f, 0.0f);
        colors.AddAlphaKey(0.25f, 1.0f);
        colors.AddAlphaKey(1.0f, 0.0f);
        m.colorOverLifetime = colors;
        // Puffs grow from half their start size to two and a half times it: a 0.4 m puff goes from
        // 0.2 m to 1 m.
        m.sizeOverLifetime = eng::Curve::Line(0.5f, 2.5f);
        m.drag = 0.4f;
        m.noiseStrength = k_SmokeNoiseStrength * scale;
        m.noiseFrequency = k_SmokeNoiseFrequency;
        smoke.Play();
        m_Smoke = smoke;
    }

    // Changes the field in place, so this must run just once and before FlickerAt is relied on. At
    // scale 0.5 the factor is 0.55 + 0.225 = 0.775, which turns 2.2 into 1.705; from scale 1 up
    // the factor is 1.
    lightIntensity *= 0.55f + 0.45f * s1;
    eng::GameObject& lightObject = eng::GameObject::Create("FireLight", &GetTransform());
    lightObject.GetTransform().SetLocalPosition({0.0f, k_LightHeight * scale, 0.0f});
    eng::Light& light = lightObject.AddComponent<eng::Light>(eng::LightType::Point);
    light.SetColor(k_LightColor);
    // At scale 0.5 the default range of 7 m shrinks to 7 * 0.8 = 5.6 m.
    light.SetRange(lightRange * (0.6f + 0.4f * s1));
    light.SetIntensity(lightIntensity);
    light.SetShadows(eng::LightShadows::None);
    m_Light = light;
}

// Keeps no state, so the same time gives the same intensity for a given fire. Noise supplies the
// irregular part, and the sine adds a swing of 8% either way about 3.5 times a second (3.1 * 7 =
// 21.7 rad/s). With noise at 0.5 and the sine at 0, the result is 0.925 of lightIntensity.
float BrazierFire::FlickerAt(double gameTime) const {
    const float a = k_FlickerRate * static_cast<float>(gameTime) + m_Seed;
    return lightIntensity * (0.8f + 0.25f * eng::PerlinNoise(a, k_FlickerNoiseRow) + 0.08f * std::sin(3.1f * a));
}

void BrazierFire::OnFrame() {
    // The light is a separate child object held by reference, so it is looked up and tested each
    // frame.
    if (eng::Light* light = m_Light.Get()) light->SetIntensity(FlickerAt(eng::Time::Now()));
}

}  // namespace qm
