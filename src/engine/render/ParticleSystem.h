#pragma once
// A particle system: many small camera-facing quads that move, fade and shrink over their lives, all
// drawn in one call from one mesh that is refilled each frame. Particles come from the emitter (a
// steady rate from a shape, or a burst) or are placed one by one by the caller with their own
// position, velocity, colour and size. Each particle falls under gravity, loses speed to drag and
// may drift with smooth noise; its colour and size follow curves over its life, its quad may stretch
// along its velocity, and it may step through the cells of a texture sheet.
// Draw it with a material on the "Particle" shader, whose _SheetTiles gives the sheet's columns and
// rows. Facing the camera is the shader's work, so every eye of a headset sees the quads face on.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Random.h"
#include "engine/render/Curve.h"
#include "engine/render/Renderer.h"

namespace eng {

class Texture2D;

struct FloatRange {
    float min = 1.0f;
    float max = 1.0f;
    float Pick(Random& random) const { return min + (max - min) * random.Next01(); }
};

enum class ParticleSpace : uint8_t {
    World,  // particles stay where they were born when the object moves
    Local,  // particles move with the object
};

enum class ParticleShape : uint8_t {
    Point,   // all from the object's origin, along its +z
    Circle,  // from a disc of `shapeRadius` in the object's x-y plane, along its +z
    Sphere,  // from inside a ball of `shapeRadius`, outward
};

enum class ParticleRenderMode : uint8_t {
    Billboard,  // square quads facing the camera
    Stretched,  // quads drawn out along the velocity
};

struct ParticleSettings {
    bool looping = true;                   // the emitter keeps going after `duration`
    float duration = 5.0f;                 // s: how long a non-looping emitter runs
    FloatRange startLifetime{1.0f, 1.0f};  // s
    FloatRange startSpeed{1.0f, 1.0f};     // m/s
    FloatRange startSize{0.1f, 0.1f};      // m
    Color startColorA = Color::White();    // each particle is born between the two colours
    Color startColorB = Color::White();
    ParticleSpace space = ParticleSpace::World;
    int maxParticles = 1000;
    float rateOverTime = 10.0f;  // particles per second while playing
    ParticleShape shape = ParticleShape::Point;
    float shapeRadius = 0.0f;     // m
    float shapeSpread = 0.0f;     // degrees a particle's direction may lean off the shape's own
    Gradient colorOverLifetime;   // multiplies the start colour; empty is white
    Curve sizeOverLifetime;       // multiplies the start size; empty is 1
    Vec3 gravity{0.0f};           // m/s², in world space
    float drag = 0.0f;            // 1/s: the speed falls as exp(-drag t)
    float noiseStrength = 0.0f;   // m/s of drift at most
    float noiseFrequency = 1.0f;  // cycles per metre (and per second of scroll)
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float velocityScale = 0.0f;  // s: a stretched quad is this many seconds of travel long ...
    float lengthScale = 1.0f;    // ... plus this many times its size
    int sheetColumns = 1;        // texture sheet cells, left to right, then top to bottom
    int sheetRows = 1;
    float sheetCycles = 1.0f;  // times the sheet runs through over a life
    // Each particle keeps one cell picked at its birth instead of running through the sheet.
    bool sheetRandomFrame = false;
};

struct Particle {
    Vec3 position{0.0f};  // in the system's simulation space
    Vec3 velocity{0.0f};  // m/s
    Color startColor = Color::White();
    float startSize = 0.1f;  // m
    float lifetime = 1.0f;   // s
    float age = 0.0f;        // s
    float noiseOffset = 0.0f;
    float sheetPick = 0.0f;  // 0..1, which cell a particle with a picked cell shows

    float LifeShare() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

// One particle placed by the caller; position and velocity in the simulation space.
struct EmitParams {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Color color = Color::White();
    float size = 0.1f;      // m
    float lifetime = 1.0f;  // s
};

class ParticleSystem final : public Renderer {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    ParticleSettings& Settings() { return m_Settings; }
    const ParticleSettings& Settings() const { return m_Settings; }

    // Starts the emitter (and the clock of a non-looping one).
    void Play();
    // Stops the emitter; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    bool IsPlaying() const { return m_Playing; }
    bool IsAlive() const { return m_Playing || !m_Particles.empty(); }
    // A new sequence of random numbers (each system starts with its own).
    void SetSeed(uint64_t seed) { m_Random = Random(seed); }

    // `count` particles from the shape at once, playing or not.
    void Emit(int count);
    // One particle as given; false when the system is full or the values are not finite or the
    // lifetime is not positive.
    bool Emit(const EmitParams& params);

    // Moves the system on by `dt` seconds: emission, ageing, forces. The frame calls it with the
    // frame's game time; tests may call it directly.
    void Simulate(float dt);

    // Called inside every step once the particles have moved, with where each live one was when the
    // step began (same order), so that a collision sweep sees exactly this step's motion. A particle
    // whose age the hook carries to its lifetime dies at the end of the step.
    using StepHook = std::function<void(std::span<Particle> particles, std::span<const Vec3> before, float dt)>;
    void SetStepHook(StepHook hook) { m_StepHook = std::move(hook); }
    bool HasStepHook() const { return static_cast<bool>(m_StepHook); }

    std::span<const Particle> Particles() const { return m_Particles; }
    int ParticleCount() const { return static_cast<int>(m_Particles.size()); }
    // What a particle looks like now, after the curves over its life.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // The sheet cell a particle shows now.
    int SheetFrameOf(const Particle& p) const;

    Bounds WorldBounds() const override;
    const Mesh* DrawMesh() override;
    Mat4 DrawMatrix() const override;

protected:
    void OnFrame() override;

private:
    void EmitFromShape();
    void Refill();

    ParticleSettings m_Settings;
    std::vector<Particle> m_Particles;
    std::vector<Vec3> m_Before;  // positions at the start of the step, for the hook
    StepHook m_StepHook;
    Random m_Random;
    bool m_Playing = false;
    float m_Time = 0.0f;       // s since Play, for the duration and the noise's scroll
    double m_EmitCarry = 0.0;  // the share of a particle owed from earlier frames
    // What the particles cover, worked out once per change for both culling and the mesh.
    mutable Bounds m_Bounds;
    mutable bool m_BoundsStale = true;
    bool m_MeshStale = true;
    std::shared_ptr<Mesh> m_Mesh;
    std::vector<Vec3> m_Positions;
    std::vector<Vec3> m_Stretch;
    std::vector<Vec2> m_Cells;
    std::vector<Color32> m_Colors;
    std::vector<uint32_t> m_Indices;
};

// A white disc that fades smoothly to nothing at its edge, for sparks, embers and glows.
std::shared_ptr<Texture2D> SoftDotTexture(int size = 64);

}  // namespace eng
