/*
 * Turns one request into a burst of randomised particles. The count functions scale a configured
 * number and keep it in bounds; the emitters then scatter direction, speed, size and life around a
 * main axis for each particle. Spurt, Gout and Chunks go through Drop and so share the drop
 * system, while Mist and Sparks emit straight into systems of their own. The blood emitters stop
 * when On() is false, but Sparks asks only for a hub and a spark system.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/ParticleSystem.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GoreKit.h"

namespace qm {
namespace {

// Mobile headsets draw fewer particles.
constexpr float k_MobileSpurtShare = 0.65f;
// Caps the count on top of the configured maximum: the lower of the two holds on mobile.
constexpr int k_MobileSpurtMax = 70;
constexpr int k_MinSpurt = 4;
constexpr float k_MobileGoutShare = 0.6f;
constexpr int k_MinGout = 2;
constexpr int k_MaxGout = 60;
constexpr float k_MobileMistShare = 0.65f;
constexpr int k_MaxSparks = 40;
constexpr float k_MinSpeedScale = 0.5f;  // floor on the configured spurt speed factor

eng::Color32 Bytes(eng::Color c) {
    return {gore::ColorByte(c.r), gore::ColorByte(c.g), gore::ColorByte(c.b), gore::ColorByte(c.a)};
}

// Yields multiples of 1/255, so a channel stored as 128 comes back as about 0.502.
eng::Color FromBytes(eng::Color32 c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            static_cast<float>(c.a) / 255.0f};
}

// Gives a at t = 0 and b at t = 1; t is not clamped, so callers keep it in that range.
eng::Vec4 Mix(eng::Vec4 a, eng::Vec4 b, float t) { return a + (b - a) * t; }

}  // namespace

// With spurtPerDamage 2 and damage 25 this aims for 50 drops, or 32.5 before rounding on mobile. A
// spurtMax of 120 still means at most 70 there, and zero damage still gives 4.
int GoreFX::SpurtCount(const GoreConfig& cfg, float damage, bool mobile) {
    const int count = gore::RoundCount(static_cast<double>(cfg.spurtPerDamage) * static_cast<double>(damage) *
                                       (mobile ? k_MobileSpurtShare : 1.0));
    const int limit = mobile ? std::min(cfg.spurtMax, k_MobileSpurtMax) : cfg.spurtMax;
    // The least count wins over a limit below it.
    return std::max(std::min(count, limit), k_MinSpurt);
}

// The mobile share comes before the clamp, so a strong gout reaches the same ceiling on both
// platforms: 40 drops at amount 3 make 120, or 72 on mobile, and both end at 60.
int GoreFX::GoutCount(const GoreConfig& cfg, float amount, bool mobile) {
    const int count = gore::RoundCount(static_cast<double>(cfg.goutDrops) * static_cast<double>(amount) *
                                       (mobile ? k_MobileGoutShare : 1.0));
    return std::clamp(count, k_MinGout, k_MaxGout);
}

// Since amount is clamped to 0..1, mistParticles is the most one call can ask for. Unlike the
// other counts this one may be zero, which Mist checks for.
int GoreFX::MistCount(const GoreConfig& cfg, float amount, bool mobile) {
    const int count = gore::RoundCount(static_cast<double>(eng::Clamp01(amount)) * cfg.mistParticles *
                                       (mobile ? k_MobileMistShare : 1.0));
    return std::max(count, 0);
}

// Intensity above 1 adds no more sparks; it only makes them faster, through the factor k in
// Sparks.
int GoreFX::SparkCount(const GoreConfig& cfg, float intensity) {
    const int count = gore::RoundCount(static_cast<double>(eng::Clamp01(intensity)) * cfg.sparksPerClash);
    return std::clamp(count, 1, k_MaxSparks);
}

void GoreFX::Drop(eng::Vec3 pos, eng::Vec3 velocity, float size, float life, eng::Color color) {
    if (!On()) return;
    eng::ParticleSystem* ps = Instance()->m_PS.Get();
    if (!ps) return;
    eng::EmitParams p;
    p.position = pos;
    p.velocity = velocity;
    p.size = size;
    p.lifetime = life;
    // Particles keep their colour in bytes, as the drop system's vertices do.
    p.color = FromBytes(Bytes(color));
    ps->Emit(p);
}

void GoreFX::Drop(eng::Vec3 pos, eng::Vec3 velocity, float size, float life) {
    const GoreConfig* cfg = Config();
    if (!cfg) return;
    Drop(pos, velocity, size, life, gore::ToColor(cfg->bloodColor));
}

void GoreFX::Spurt(eng::Vec3 pos, eng::Vec3 dir, float damage, float speed) {
    if (!On()) return;
    const GoreConfig& cfg = Instance()->m_Cfg;
    const int count = SpurtCount(cfg, damage, Mobile());
    const eng::Vec3 axis = gore::DirOrUp(dir);
    // The floor keeps blood moving when the configured factor is tiny: a factor of 0.1 at speed
    // 2.5 still gives a push of 1.25.
    const float push = std::max(cfg.spurtSpeedScale, k_MinSpeedScale) * speed;
    for (int i = 0; i < count; ++i) {
        // The factor on the random offset sets the width of the cone: an offset of length 1 at
        // right angles to the axis tilts the drop by about 29 degrees here, and by about 37 with
        // Gout's 0.75.
        const eng::Vec3 d = gore::NormOrZero(axis + 0.55f * gore::InBall());
        const float s = gore::Range(0.4f, 1.3f);
        const float lift = gore::Range(0.0f, 0.8f);
        const float size = gore::Range(cfg.dropSize.x, cfg.dropSize.y);
        const float life = gore::Range(0.8f, 1.6f);
        // The lift is added after scaling, so it stays the same however hard the push is.
        const eng::Vec3 velocity = d * (push * s) + eng::k_Up * lift;
        Drop(pos + 0.01f * gore::InBall(), velocity, size, life);
    }
}

void GoreFX::Gout(eng::Vec3 pos, eng::Vec3 dir, float amount) {
    if (!On()) return;
    const GoreConfig& cfg = Instance()->m_Cfg;
    const int count = GoutCount(cfg, amount, Mobile());
    const eng::Vec3 axis = gore::DirOrUp(dir);
    const float push = std::max(cfg.spurtSpeedScale, k_MinSpeedScale);
    for (int i = 0; i < count; ++i) {
        const eng::Vec3 d = gore::NormOrZero(axis + 0.75f * gore::InBall());
        const float s = gore::Range(1.5f, 5.2f);
        const float lift = gore::Range(0.2f, 1.6f);
        // Sized from the upper end of the drop range alone, so gout drops may exceed it: an upper
        // end of 0.010 gives 0.008 to 0.015.
        const float size = gore::Range(0.8f, 1.5f) * cfg.dropSize.y;
        const float life = gore::Range(1.2f, 2.2f);
        Drop(pos + 0.02f * gore::InBall(), d * (push * s) + eng::k_Up * lift, size, life);
    }
}

void GoreFX::Mist(eng::Vec3 pos, eng::Vec3 dir, float amount) {
    if (!On()) return;
    eng::ParticleSystem* mist = Instance()->m_Mist.Get();
    if (!mist) return;
    const GoreConfig& cfg = Instance()->m_Cfg;
    const int count = MistCount(cfg, amount, Mobile());
    if (count < 1) return;
    eng::Color color = gore::ToColor(cfg.bloodColor);
    // Thins the blood colour's own alpha, so a configured alpha of 0.8 becomes 0.44.
    color.a *= 0.55f;
    const eng::Vec3 axis = gore::DirOrUp(dir);
    for (int i = 0; i < count; ++i) {
        eng::EmitParams p;
        p.position = pos + 0.02f * gore::InBall();
        p.velocity = gore::NormOrZero(axis + 0.8f * gore::InBall()) * gore::Range(0.4f, 2.8f);
        p.size = gore::Range(0.012f, 0.035f);
        p.lifetime = gore::Range(0.35f, 0.9f);
        p.color = color;
        mist->Emit(p);
    }
}

// The caller's count is used as it is, without mobile scaling or a ceiling; zero or less emits
// nothing. The configured spurt speed factor does not apply either.
void GoreFX::Chunks(eng::Vec3 pos, eng::Vec3 dir, int count) {
    if (!On()) return;
    const GoreConfig& cfg = Instance()->m_Cfg;
    const eng::Vec3 axis = gore::DirOrUp(dir);
    for (int i = 0; i < count; ++i) {
        const eng::Vec3 d = gore::NormOrZero(axis + 0.7f * gore::InBall());
        const float s = gore::Range(1.2f, 3.2f);
        const float lift = gore::Range(0.3f, 1.2f);
        // Stopping at 0.5 keeps at least half of the flesh colour in each chunk, which sets it
        // apart from plain drops.
        const float t = gore::Range(0.0f, 0.5f);
        const eng::Color color = gore::ToColor(Mix(cfg.fleshColor, cfg.bloodColor, t));
        const float size = gore::Range(0.014f, 0.028f);
        const float life = gore::Range(1.2f, 2.0f);
        Drop(pos + 0.015f * gore::InBall(), d * s + eng::k_Up * lift, size, life, color);
    }
}

void GoreFX::Sparks(eng::Vec3 pos, eng::Vec3 dir, float intensity, eng::Vec3 inherit) {
    GoreFX* hub = Instance();
    // On() is not asked, so sparks fly with gore switched off. The negated comparison also turns
    // away a NaN intensity.
    if (!hub || !(intensity > 0.0f)) return;
    eng::ParticleSystem* sparks = hub->m_Sparks.Get();
    if (!sparks) return;
    const int count = SparkCount(hub->m_Cfg, intensity);
    // Not clamped: intensity 0.5 gives 0.85, 1 gives 1.2 and 2 gives 1.9.
    const float k = 0.5f + 0.7f * intensity;
    const eng::Vec3 axis = gore::DirOrUp(dir);
    for (int i = 0; i < count; ++i) {
        eng::EmitParams p;
        p.position = pos + 0.006f * gore::InBall();
        const eng::Vec3 d = gore::NormOrZero(axis + 0.9f * gore::InBall());
        // Sparks carry 40 percent of the inherited velocity, unaffected by k.
        p.velocity = 0.4f * inherit + d * gore::Range(1.2f, 5.5f) * k;
        p.size = gore::Range(0.004f, 0.009f);
        p.lifetime = gore::Range(0.12f, 0.5f);
        p.color = eng::Color::White();  // the colour over the spark's life tints it
        sparks->Emit(p);
    }
}

}  // namespace qm
