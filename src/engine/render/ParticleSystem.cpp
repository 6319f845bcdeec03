/*
 * Simulates particles on the CPU and turns them into one mesh of quads. Simulate ages and moves
 * the live ones, hands them to the step hook if one is set, then emits what the rate owes through
 * EmitFromShape and Emit. These mark the mesh stale, and DrawMesh has Refill rebuild it only when
 * asked, so many changes between two draws cost one rebuild. Positions are held in world space or
 * in the object's own space according to the settings, and emission, gravity, bounds and the draw
 * matrix have to agree on which. SoftDotTexture builds a round white sprite.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Noise.h"
#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace eng {
namespace {

// Every system draws its own numbers, so two fires side by side do not flicker in step. The seeds
// start again on a process reset, so that a test case sees the same particles whatever ran before.
constexpr uint64_t k_FirstSeed = 0x51ED270B27A4C3D1ull;
uint64_t s_NextSeed = k_FirstSeed;
// The constant exists only for its initialiser, which registers the reset once at start-up.
// Systems already made keep their own generators when the seed goes back.
const bool k_ResetRegistered = [] {
    RegisterProcessReset([] { s_NextSeed = k_FirstSeed; });
    return true;
}();

// A bound on live particles, so a bad setting cannot ask for gigabytes of vertices.
constexpr int k_MaxParticlesCap = 200000;
// Noise lookups of the three axes are taken this far apart so that they do not move together.
constexpr float k_NoiseAxisOffset = 37.7f;

bool Finite(Vec3 v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }

// Four bytes of a colour, for every vertex of every particle each frame: rounding by adding a half,
// with not-a-number falling to 0 through the clamp's comparisons.
uint8_t Byte(float v) { return static_cast<uint8_t>(v > 0.0f ? (v < 1.0f ? v * 255.0f + 0.5f : 255.0f) : 0.0f); }
Color32 Bytes(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// A unit direction within `spreadDeg` of `axis`.
Vec3 Lean(Vec3 axis, float spreadDeg, Random& random) {
    // The axis must already have unit length: it is returned as it is here and used unscaled
    // below.
    if (spreadDeg <= 0.0f) return axis;
    // The helper must not be nearly parallel to the axis, or the cross product would be too short
    // to normalise.
    const Vec3 other = std::fabs(axis.y) < 0.9f ? k_Up : k_Right;
    const Vec3 u = Normalized(Cross(axis, other));
    const Vec3 v = Cross(axis, u);
    // The square root spreads directions about evenly over a narrow cone instead of crowding them
    // at the axis. With a spread of 30 degrees, a draw of 0.25 leans 15 degrees.
    const float lean = std::min(spreadDeg, 180.0f) * k_DegToRad * std::sqrt(random.Next01());
    const float turn = 2.0f * k_Pi * random.Next01();
    return axis * std::cos(lean) + (u * std::cos(turn) + v * std::sin(turn)) * std::sin(lean);
}

}  // namespace

ParticleSystem::ParticleSystem() : m_Random(s_NextSeed), m_Mesh(Mesh::Create("Particles")) {
    // Runs after m_Random has taken the current seed, so the next system gets another. The
    // unsigned arithmetic wraps by design.
    s_NextSeed = s_NextSeed * 6364136223846793005ull + 1442695040888963407ull;
    m_Mesh->MarkDynamic();
    // Each particle takes four vertices, so 16-bit indices would run out at 16384 particles.
    // Mesh::Clear keeps both this format and the dynamic mark, so setting them once is enough.
    m_Mesh->SetIndexFormat(IndexFormat::UInt32);
    SetCastShadows(false);
    SetReceiveShadows(false);
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Play() {
    // Only a stopped system starts its clock and emission afresh; calling Play on a running one
    // changes nothing. Particles still live are kept either way.
    if (!m_Playing) {
        m_Time = 0.0f;
        m_EmitCarry = 0.0;
    }
    m_Playing = true;
}

// Without `clear`, the live particles play out, because Simulate ages them whether or not the
// system is playing.
void ParticleSystem::Stop(bool clear) {
    m_Playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    m_Particles.clear();
    m_MeshStale = true;
    m_BoundsStale = true;
}

// Works on a stopped system too. Particles beyond the limit are dropped, and a count of zero or
// less emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitFromShape();
}

// Takes position and velocity in the simulation space of the settings, with no conversion. Returns
// false and adds nothing when the system is full, a number is not finite, or the lifetime is not
// above zero. A negative size becomes 0.
bool ParticleSystem::Emit(const EmitParams& params) {
    const int cap = std::clamp(m_Settings.maxParticles, 0, k_MaxParticlesCap);
    if (static_cast<int>(m_Particles.size()) >= cap) return false;
    if (!Finite(params.position) || !Finite(params.velocity) || !IsFinite(params.size) || !IsFinite(params.lifetime) ||
        params.lifetime <= 0.0f)
        return false;
    Particle p;
    p.position = params.position;
    p.velocity = params.velocity;
    p.startColor = params.color;
    p.startSize = std::max(params.size, 0.0f);
    p.lifetime = params.lifetime;
    p.noiseOffset = m_Random.Range(0.0f, 100.0f);
    // Drawn once and kept for life, so a random sheet frame does not change from one draw to the
    // next. Staying below 1 keeps the pick inside the sheet: of 4 frames, 0.999 gives 3.996, which
    // is frame 3.
    p.sheetPick = m_Random.Range(0.0f, 0.999f);
    m_Particles.push_back(p);
    m_MeshStale = true;
    m_BoundsStale = true;
    return true;
}

// Places and aims the particle in the object's own space, then converts both to world space only
// if the system simulates there. The order of the random draws matters: changing it changes what a
// given seed produces.
void ParticleSystem::EmitFromShape() {
    const ParticleSettings& s = m_Settings;
    Vec3 local{0.0f};
    Vec3 direction = k_Forward;
    const float radius = std::max(s.shapeRadius, 0.0f);
    switch (s.shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Circle: {
            // Even over the disc's area, not bunched at its centre.
            const float r = radius * std::sqrt(m_Random.Next01());
            const float a = 2.0f * k_Pi * m_Random.Next01();
            local = {r * std::cos(a), r * std::sin(a), 0.0f};
            break;
        }
        case ParticleShape::Sphere: {
            local = m_Random.InsideUnitSphere() * radius;
            // Particles fly outwards from the centre. At the centre itself, as with a radius of 0,
            // there is no outward direction, so a random one is taken.
            direction = LengthSquared(local) > 1e-12f ? Normalized(local) : m_Random.OnUnitSphere();
            break;
        }
    }
    direction = Lean(direction, s.shapeSpread, m_Random);
    EmitParams params;
    params.velocity = direction * s.startSpeed.Pick(m_Random);
    params.position = local;
    if (s.space == ParticleSpace::World) {
        const Transform& t = GetTransform();
        params.position = t.TransformPoint(local);
        params.velocity = t.TransformDirection(params.velocity);
    }
    // One share for all four channels keeps the colour on the straight blend between the two;
    // separate draws would give hues that belong to neither.
    const float share = m_Random.Next01();
    params.color = {Lerp(s.startColorA.r, s.startColorB.r, share), Lerp(s.startColorA.g, s.startColorB.g, share),
                    Lerp(s.startColorA.b, s.startColorB.b, share), Lerp(s.startColorA.a, s.startColorB.a, share)};
    params.size = s.startSize.Pick(m_Random);
    params.lifetime = s.startLifetime.Pick(m_Random);
    Emit(params);
}

void ParticleSystem::OnFrame() {
    if (IsAlive()) Simulate(Time::Delta());
}

void ParticleSystem::Simulate(float dt) {
    // A zero, negative or non-finite step is ignored whole, so it neither ages particles nor emits
    // any.
    if (!IsFinite(dt) || dt <= 0.0f) return;
    const ParticleSettings& s = m_Settings;

    // Age and move first, so that what is born this step starts where it was placed.
    Vec3 gravity = s.gravity;
    // The setting is a world direction. Turning it into local space at every step keeps it
    // pointing the same way in the world while the object rotates.
    if (s.space == ParticleSpace::Local) gravity = GetTransform().InverseTransformDirection(gravity);
    // Exponential decay makes drag independent of the frame rate: two steps of half the length
    // multiply to the same factor as one full step. Drag 1 over 0.5 s keeps about 0.61 of the
    // velocity.
    const float keep = s.drag > 0.0f ? std::exp(-s.drag * dt) : 1.0f;
    const float noiseStep = s.noiseStrength * dt;
    const float frequency = s.noiseFrequency;
    const bool hooked = static_cast<bool>(m_StepHook);
    if (hooked) m_Before.resize(m_Particles.size());
    // Survivors are packed towards the front in their old order. `live` never passes `i`, so no
    // unread particle is overwritten: if 1 and 3 of five expire, 0, 2 and 4 end up in slots 0, 1
    // and 2.
    size_t live = 0;
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        Particle p = m_Particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Stored under the packed slot, not under `i`, so that the hook sees matching entries in
        // both spans.
        if (hooked) m_Before[live] = p.position;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        if (noiseStep != 0.0f) {
            const Vec3 at = p.position * frequency + Vec3(p.noiseOffset, m_Time * frequency, 0.0f);
            const Vec3 drift{PerlinNoise3(at), PerlinNoise3(at + Vec3(k_NoiseAxisOffset, 0.0f, 0.0f)),
                             PerlinNoise3(at + Vec3(0.0f, 0.0f, k_NoiseAxisOffset))};
            // Noise shifts the position and leaves the velocity alone, so the drift does not build
            // up speed and does not affect stretching.
            p.position += drift * noiseStep;
        }
        m_Particles[live++] = p;
    }
    m_Particles.resize(live);
    if (hooked) {
        m_Before.resize(live);
        // Copied first: the hook may replace itself or clear the system.
        const StepHook hook = m_StepHook;
        hook(std::span<Particle>(m_Particles), std::span<const Vec3>(m_Before), dt);
        // The hook can end a particle by raising its age to its lifetime; it is removed here,
        // before new ones are emitted into the freed room.
        std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.lifetime; });
    }
    m_Time += dt;

    if (m_Playing) {
        if (!s.looping && m_Time > s.duration) {
            m_Playing = false;
        } else {
            // The fraction left over is carried to the next step: at 50 a second, a step of 0.05 s
            // owes 2.5, so two are born and 0.5 waits.
            m_EmitCarry += static_cast<double>(std::max(s.rateOverTime, 0.0f)) * static_cast<double>(dt);
            const int cap = std::clamp(s.maxParticles, 0, k_MaxParticlesCap);
            // Frame times that add up to a whole second owe whole particles, rounding aside.
            while (m_EmitCarry >= 1.0 - 1e-6) {
                // The tolerance may leave the carry a hair below zero. That debt is paid by the
                // next particle, so the average rate does not creep up.
                m_EmitCarry -= 1.0;
                // A full system does not save up particles for later.
                if (static_cast<int>(m_Particles.size()) < cap) EmitFromShape();
            }
        }
    }
    m_MeshStale = true;
    m_BoundsStale = true;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const Color over = m_Settings.colorOverLifetime.Evaluate(p.LifeShare());
    return {p.startColor.r * over.r, p.startColor.g * over.g, p.startColor.b * over.b, p.startColor.a * over.a};
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // Stops a curve that dips below zero from giving a negative size.
    return std::max(p.startSize * m_Settings.sizeOverLifetime.Evaluate(p.LifeShare()), 0.0f);
}

int ParticleSystem::SheetFrameOf(const Particle& p) const {
    // Zero or negative sheet sizes count as 1, so the product is at least one frame.
    const int frames = std::max(m_Settings.sheetColumns, 1) * std::max(m_Settings.sheetRows, 1);
    if (frames <= 1) return 0;
    if (m_Settings.sheetRandomFrame)
        return std::clamp(static_cast<int>(p.sheetPick * static_cast<float>(frames)), 0, frames - 1);
    const float cycles = IsFinite(m_Settings.sheetCycles) ? std::max(m_Settings.sheetCycles, 0.0f) : 1.0f;
    // Counts frames through all cycles, then wraps. With 16 frames and 2 cycles, a life share of
    // 0.75 gives step 24, which is frame 8. The remainder is taken before the cast so that a large
    // step need not fit in an int.
    const float step = std::floor(Clamp01(p.LifeShare()) * static_cast<float>(frames) * cycles);
    return static_cast<int>(std::fmod(step, static_cast<float>(frames)));
}

Mat4 ParticleSystem::DrawMatrix() const {
    // World particles already hold world positions, so the object's matrix would move them twice.
    // Local ones follow the object through it.
    return m_Settings.space == ParticleSpace::World ? Mat4(1.0f) : GetTransform().LocalToWorld();
}

Bounds ParticleSystem::WorldBounds() const {
    if (m_Particles.empty()) return {GetTransform().Position(), Vec3(0.0f)};
    Bounds box{m_Particles.front().position, Vec3(0.0f)};
    float reach = 0.0f;
    const bool stretched = m_Settings.renderMode == ParticleRenderMode::Stretched;
    for (const Particle& p : m_Particles) {
        box.Encapsulate(p.position);
        // Uses the curve's peak, not the size at the current age, so the reach errs on the large
        // side.
        float r = p.startSize * m_Settings.sizeOverLifetime.MaxValue();
        if (stretched)
            r = r * (0.5f + std::fabs(m_Settings.lengthScale)) + Length(p.velocity) * m_Settings.velocityScale;
        reach = std::max(reach, r);
    }
    // One margin, the largest reach of any particle, is added to the box of centres. A stretched
    // particle of size 1 at speed 10, with length scale 2 and velocity scale 0.1, reaches 2.5 + 1
    // = 3.5.
    box.extents += Vec3(reach);
    return m_Settings.space == ParticleSpace::World ? box : box.Transformed(DrawMatrix());
}

// The mesh belongs to the system and is refilled in place, so its contents change with a later
// call.
const Mesh* ParticleSystem::DrawMesh() {
    if (m_MeshStale) Refill();
    return m_Mesh.get();  // empty between bursts, which draws nothing
}

void ParticleSystem::Refill() {
    m_MeshStale = false;
    const size_t n = m_Particles.size();
    m_Positions.resize(n * 4);
    m_Stretch.resize(n * 4);
    m_Cells.resize(n * 4);
    m_Colors.resize(n * 4);
    const bool stretched = m_Settings.renderMode == ParticleRenderMode::Stretched;
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = m_Particles[i];
        const float size = SizeOf(p);
        Vec3 stretch{0.0f};
        if (stretched) {
            const float speed = std::sqrt(glm::dot(p.velocity, p.velocity));
            // The stretch has length speed x velocityScale + size x lengthScale: speed 10, scale
            // 0.1, size 0.5 and length scale 2 give 2. A particle almost at rest has no direction
            // to stretch along and would divide by nearly zero, so it keeps a zero vector.
            if (speed > 1e-6f)
                stretch = p.velocity * (m_Settings.velocityScale + size * m_Settings.lengthScale / speed);
        }
        // The shader finds the corner from the vertex's place in its four; the texture coordinate
        // carries the sheet cell and the size.
        const Vec2 cell{static_cast<float>(SheetFrameOf(p)), size};
        const Color32 color = Bytes(ColorOf(p));
        for (size_t c = 0; c < 4; ++c) {
            m_Positions[i * 4 + c] = p.position;
            m_Stretch[i * 4 + c] = stretch;
            m_Cells[i * 4 + c] = cell;
            m_Colors[i * 4 + c] = color;
        }
    }
    // The index list depends only on the count, so it only ever grows.
    const size_t had = m_Indices.size() / 6;
    for (size_t i = had; i < n; ++i) {
        const auto base = static_cast<uint32_t>(i * 4);
        // Two triangles that share the edge between corners 1 and 2. The second particle, with
        // base 4, gets 4, 6, 5 and 5, 6, 7.
        const uint32_t quad[6] = {base, base + 2, base + 1, base + 1, base + 2, base + 3};
        m_Indices.insert(m_Indices.end(), std::begin(quad), std::end(quad));
    }
    m_Mesh->Clear();
    if (n == 0) return;
    // Positions go first, because the mesh checks the other arrays and the indices against their
    // count.
    m_Mesh->SetVertices(m_Positions);
    // The normals carry the stretch vector and not a surface direction, so recalculating normals
    // on this mesh would destroy it.
    m_Mesh->SetNormals(m_Stretch);
    m_Mesh->SetUVs(m_Cells);
    m_Mesh->SetColors(m_Colors);
    // Passes only the first n quads. After a larger burst the list is longer, and its tail would
    // name vertices that are gone, which makes the mesh refuse the whole list.
    m_Mesh->SetTriangles(std::span<const uint32_t>(m_Indices.data(), n * 6));
    m_Mesh->SetBounds(WorldBounds());
}

std::shared_ptr<Texture2D> SoftDotTexture(int size) {
    size = std::clamp(size, 4, 1024);
    auto texture = Texture2D::Create(size, size, true);
    std::vector<Color32> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measures from pixel centres so that the dot is symmetric: at size 4, columns 0 and 3
            // lie at -0.75 and 0.75.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A bright core that falls off smoothly; nothing at the rim so no square edge shows.
            const float fall = Clamp01(1.0f - r);
            // The smoothstep curve, flat at both ends: halfway out, 0.5 stays 0.5 and is stored as
            // 128. Corners lie beyond radius 1 and get 0.
            const float alpha = fall * fall * (3.0f - 2.0f * fall);
            pixels[static_cast<size_t>(y * size + x)] = {255, 255, 255,
                                                         static_cast<uint8_t>(std::lround(alpha * 255.0f))};
        }
    }
    texture->SetPixels(pixels);
    // Clamping stops filtering at one edge from blending in pixels of the opposite edge.
    texture->SetWrap(WrapMode::Clamp);
    return texture;
}

}  // namespace eng
