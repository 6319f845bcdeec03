/*
 * Lays blood on surfaces as textured quads and looks after them until they are gone. Drops that
 * land come in through HandleImpacts, which turns them into splats or pools while the impact
 * budget lasts; splashes, smears, footprints and death pools come from static calls that pass On()
 * first. All of these build their quad with Decal and join m_Pools, oldest first, after TrimPools
 * has made room. UpkeepPools then grows, fades and removes them. Stains hang on a bone instead and
 * are kept in a list per owner.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GoreKit.h"

namespace qm {

// First atlas cell, number of cells and the share of a cell the drawing fills. Decal divides by
// that share, so the blood itself comes out at the size asked for: a splat of 0.3 m needs a quad
// of 0.3 / 0.3 = 1 m.
const std::array<BloodShapeCells, k_BloodShapeCount> GoreFX::s_Shapes = {{
    {0, 4, 0.6f},    // Pool
    {4, 4, 0.3f},    // Splat
    {8, 4, 0.3f},    // Streak
    {12, 2, 0.55f},  // Spray
    {14, 2, 1.0f},   // Drip
}};

namespace {

constexpr float k_CellSize = 0.25f;    // of the 4 x 4 atlas
constexpr float k_BaseLift = 0.0015f;  // m a decal floats over its surface, before the counter
// Splats.
constexpr float k_StreakTravel = 1.1f;  // m/s of sliding that draws a streak
constexpr float k_StreakStretchPerSpeed = 0.14f;
constexpr float k_MaxStreakStretch = 1.9f;
constexpr float k_SprayChance = 0.22f;
constexpr float k_TangentTravel = 0.3f;  // m/s of sliding that orients a splat
constexpr float k_WallNormalY = 0.55f;   // below this a surface is a wall or ceiling
// Pools.
constexpr float k_MergeReach = 0.06f;  // squared share of a pool's size within which drops feed it
constexpr float k_PoolFeedGrowth = 0.012f;
constexpr float k_PoolGrowTime = 0.5f;   // s
constexpr float k_PoolScale = 0.6f;      // the Pool shape's share of a cell
constexpr float k_PoolGrowRate = 0.05f;  // quad scale per second toward the target
constexpr float k_FadeTime = 10.0f;      // s a floor decal fades at the end of its life
// Drips.
constexpr float k_DripFlatness = 0.04f;  // squared length of down along a surface below which it is flat
constexpr float k_DripRayLift = 0.03f;   // m
constexpr float k_DripLedgeGap = 0.02f;  // m short of a ledge
constexpr float k_MinDrip = 0.05f;       // m
constexpr float k_DripCentre = 0.38f;    // share of the length the drip's centre lies down the wall
// Splashes, smears, footprints, death pools.
constexpr float k_SplashReach = 2.6f;  // m down
constexpr int k_SplashScatter = 5;
constexpr int k_MobileSplashScatter = 2;
constexpr float k_ScatterLift = 0.3f;            // m
constexpr float k_ScatterReach = 1.0f;           // m
constexpr float k_SmearLift = 0.1f;              // m
constexpr float k_SmearReach = 0.7f;             // m
constexpr float k_FootprintWidth = 0.105f;       // m
constexpr float k_FootprintStretch = 18.0f / 7;  // length over width
constexpr float k_MinFootprint = 0.02f;
constexpr float k_DeathPoolLift = 0.1f;   // m
constexpr float k_DeathPoolReach = 3.0f;  // m
// Wet floor under a foot.
constexpr float k_WetHeight = 0.15f;  // m above or below
constexpr float k_WetReachShare = 0.32f;
// Blood lies on the surface under every other see-through thing, the wound marks included; drawn
// first among them, the decals also stay side by side in the draw order and go in a few calls.
constexpr int k_DecalOrder = -2;

bool Alive(const BloodPool& q) {
    const eng::GameObject* o = q.t.Get();
    return o && !o->IsDestroying();
}

void DestroyDecal(const BloodPool& q) {
    if (eng::GameObject* o = q.t.Get(); o && !o->IsDestroying()) eng::Scene::Destroy(*o);
}

std::optional<eng::RaycastHit> FloorBelow(eng::Vec3 from, float reach) {
    return eng::Physics::Raycast(from, eng::Vec3(0.0f, -1.0f, 0.0f), reach, 1 << Layers::Default,
                                 eng::QueryTriggers::Ignore);
}

eng::Vec3 RandomUnit() { return gore::Rng().OnUnitSphere(); }

}  // namespace

// The quad has sides of one unit around its centre, so a decal's local scale is its size in metres
// and one mesh serves them all.
void GoreFX::MakeQuad() {
    m_Quad = eng::Mesh::Create("BloodQuad");
    const eng::Vec3 vertices[4] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    const eng::Vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const uint32_t triangles[6] = {0, 3, 1, 3, 0, 2};
    m_Quad->SetVertices(vertices);
    m_Quad->SetUVs(uvs);
    m_Quad->SetTriangles(triangles);
    m_Quad->RecalculateNormals();
    m_Quad->RecalculateBounds();
}

// Builds the quad and its shader values but does not list it: the caller must put the result in
// m_Pools or hand it to TrackStain, or nothing will age or cap it.
BloodPool GoreFX::Decal(eng::Transform* parent, eng::Vec3 pos, eng::Vec3 normal, float size, float alpha,
                        BloodShape shape, std::optional<eng::Vec3> tangent, float stretch, float growTime) {
    const double now = eng::Time::Now();
    eng::GameObject& object = eng::GameObject::Create("Blood", parent);
    object.SetLayer(Layers::Default);
    eng::Transform& t = object.GetTransform();
    t.SetLocalPosition(eng::Vec3(0.0f));
    t.SetLocalRotation(eng::Quat::Identity());
    t.SetLocalScale(eng::k_One3);

    eng::Vec3 up;
    if (tangent) {
        // A given tangent becomes the drawing's up direction once its part along the normal is
        // taken out. Without one, the cross product with a random vector turns the decal to a
        // random angle in the surface.
        up = *tangent;
        if (eng::LengthSquared(normal) >= std::numeric_limits<float>::epsilon()) up -= normal * eng::Dot(up, normal);
    } else {
        up = eng::Cross(normal, RandomUnit());
    }
    // The cross product vanishes when both vectors are nearly parallel, and so does a tangent
    // along the normal. A normal along k_Right defeats the first fallback too, which is what the
    // second is for.
    if (eng::LengthSquared(up) < 1e-4f) up = eng::Cross(normal, eng::k_Right);
    if (eng::LengthSquared(up) < 1e-4f) up = eng::Cross(normal, eng::k_Forward);

    // Each decal floats k_LiftStep higher than the one before and wraps round at k_LiftPeriod, so
    // overlapping decals do not lie in one plane and flicker.
    m_Lift = eng::Clamp(std::fmod(m_Lift + k_LiftStep, k_LiftPeriod), 0.0f, k_LiftPeriod);
    const BloodShapeCells& cells = s_Shapes[static_cast<size_t>(shape)];
    const float s = size / cells.scale;
    t.SetPositionAndRotation(pos + normal * (m_Lift + k_BaseLift), eng::LookRotation(-normal, up));
    t.SetLocalScale(eng::Vec3(s, s * stretch, 1.0f));

    object.AddComponent<eng::MeshFilter>().SetMesh(m_Quad);
    eng::MeshRenderer& renderer = object.AddComponent<eng::MeshRenderer>(decalMaterial);
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    renderer.SetSortingOrder(k_DecalOrder);

    const int index = cells.first + gore::Rng().RangeInt(0, cells.cells);
    BloodPool q;
    q.t = object;
    q.r = renderer;
    q.born = now;
    q.size = q.target = s;
    q.stretch = stretch;
    q.alpha = alpha;
    q.round = shape == BloodShape::Pool;
    // Cells count from the top left while v runs upwards, hence the 3 minus the row: index 9 is
    // column 1, row 2, and gives the corner (0.25, 0.25). The last number is a random one per
    // decal for the shader.
    q.cell = {static_cast<float>(index % 4) * k_CellSize, static_cast<float>(3 - index / 4) * k_CellSize, k_CellSize,
              gore::Rng().Next01()};
    // Laying time, growing time, delay before drying and drying time. This laying time stays as it
    // is when q.born is moved later on, and BloodAt reads it back to tell how wet the blood is.
    q.life = {static_cast<float>(now), growTime, m_Cfg.bloodDryDelay * gore::Range(0.7f, 1.3f), m_Cfg.bloodDryTime};
    q.print = eng::Vec4(0.0f);
    eng::Color c = gore::ToColor(m_Cfg.bloodColor);
    c.a *= alpha;
    ApplyPool(q, c);
    return q;
}

// Values go in a property block so that all decals can share one material. The colour is used as
// given: q.alpha is not applied here, so the caller has to multiply it in first.
void GoreFX::ApplyPool(const BloodPool& q, eng::Color c) {
    eng::MeshRenderer* renderer = q.r.Get();
    if (!renderer) return;
    m_Block.Clear();
    m_Block.SetColor(gore::BaseColorId(), c);
    m_Block.SetVector(gore::CellId(), q.cell);
    m_Block.SetVector(gore::LifeId(), q.life);
    m_Block.SetVector(gore::PrintId(), q.print);
    renderer->SetPropertyBlock(m_Block);
    m_Block.Clear();
}

// Stops one below the cap, because each caller adds a decal straight afterwards: with a cap of 100
// and 100 decals listed, the oldest goes and the new one makes it 100 again.
void GoreFX::TrimPools() {
    int limit = m_Cfg.maxPools;
    if (Mobile()) limit = std::min(limit, k_MobilePoolCap);
    const auto cap = static_cast<size_t>(std::max(limit, 0));
    while (!m_Pools.empty() && m_Pools.size() >= cap) {
        DestroyDecal(m_Pools.front());
        m_Pools.erase(m_Pools.begin());
    }
}

void GoreFX::HandleImpacts(std::span<const eng::ParticleCollisionEvent> events) {
    for (const eng::ParticleCollisionEvent& e : events) {
        // Each splat or pool costs 1, and any positive rest pays for a whole one: 0.4 left still
        // lets one drop through and leaves -0.6, which the refill in OnFrame has to make up first.
        if (!(m_PoolBudget > 0.0f)) break;
        const float speed = eng::Length(e.velocity);
        if (speed > m_Cfg.splatMinSpeed) {
            const bool flat = eng::LengthSquared(e.normal) < std::numeric_limits<float>::epsilon();
            // Only the sliding part of the velocity is kept: (3, -4, 0) on a level floor leaves
            // (3, 0, 0), so the drop strikes at 5 m/s but slides at 3.
            const eng::Vec3 along = flat ? e.velocity : e.velocity - e.normal * eng::Dot(e.velocity, e.normal);
            AddSplat(e.intersection, e.normal, along, speed);
        } else {
            AddPool(e.intersection, e.normal);
        }
    }
}

void GoreFX::AddSplat(eng::Vec3 p, eng::Vec3 normal, eng::Vec3 tangential, float speed) {
    m_PoolBudget -= 1.0f;
    TrimPools();
    const float d = eng::Length(tangential);
    BloodShape shape = BloodShape::Splat;
    float stretch = 1.0f;
    if (d > k_StreakTravel) {
        shape = BloodShape::Streak;
        // Sliding at 3 m/s stretches the streak to 1.42 times its width; the limit of 1.9 is
        // reached at about 6.4 m/s.
        stretch = eng::Clamp(1.0f + k_StreakStretchPerSpeed * d, 1.0f, k_MaxStreakStretch);
    } else if (gore::Rng().Next01() < k_SprayChance) {
        shape = BloodShape::Spray;
    }
    const float size = eng::Clamp(m_Cfg.splatSize.x * (0.55f + 0.14f * speed) * gore::Range(0.75f, 1.3f),
                                  0.5f * m_Cfg.splatSize.x, m_Cfg.splatSize.y);
    std::optional<eng::Vec3> tangent;
    // Slower drops get no tangent, so Decal turns them at random instead of lining them up with a
    // motion too slight to show.
    if (d > k_TangentTravel) tangent = tangential / d;
    m_Pools.push_back(Decal(&GetTransform(), p, normal, size, 1.0f, shape, tangent, stretch, 0.0f));
    if (normal.y < k_WallNormalY && gore::Rng().Next01() < m_Cfg.wallDripChance) AddDrip(p, normal);
}

void GoreFX::AddPool(eng::Vec3 p, eng::Vec3 normal) {
    m_PoolBudget -= 1.0f;
    // Newest first, and backwards so that erasing an entry does not shift those still to be
    // visited. After an erase q no longer refers to this pool, so the loop must move on at once.
    for (size_t i = m_Pools.size(); i-- > 0;) {
        BloodPool& q = m_Pools[i];
        if (!Alive(q)) {
            m_Pools.erase(m_Pools.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Footprints and death pools use the Pool shape too but have round cleared, which keeps
        // drops from feeding them.
        if (!q.round) continue;
        const eng::Vec3 centre = q.t.Get()->GetTransform().Position();
        // Both sides are squared: 0.06 means within about 0.245 of the quad's scale, or 0.245 m
        // from the centre for a scale of 1.
        if (eng::LengthSquared(centre - p) >= k_MergeReach * q.size * q.size) continue;
        // Feeding stops at the limit but never shrinks a pool that is already past it. With a
        // limit of 1.0, a target of 0.995 goes to 1.0 and one of 1.2 stays at 1.2.
        q.target = std::min(std::max(q.target, m_Cfg.poolSize.y / k_PoolScale), q.target + k_PoolFeedGrowth);
        q.born = eng::Time::Now();
        // A pool that had begun to fade is fresh again.
        eng::Color c = gore::ToColor(m_Cfg.bloodColor);
        c.a *= q.alpha;
        ApplyPool(q, c);
        return;
    }
    TrimPools();
    const float size = gore::Range(m_Cfg.poolSize.x, 1.6f * m_Cfg.poolSize.x);
    m_Pools.push_back(
        Decal(&GetTransform(), p, normal, size, 1.0f, BloodShape::Pool, std::nullopt, 1.0f, k_PoolGrowTime));
}

void GoreFX::AddDrip(eng::Vec3 p, eng::Vec3 normal) {
    eng::Vec3 dir = eng::Vec3(0.0f, -1.0f, 0.0f);
    dir -= normal * eng::Dot(dir, normal);
    // For a unit normal this is 1 - normal.y squared, so surfaces within about 11.5 degrees of
    // level, ceilings included, get no drip.
    if (eng::LengthSquared(dir) < k_DripFlatness) return;
    dir = eng::Normalized(dir);
    float length = gore::Range(m_Cfg.dripLength.x, m_Cfg.dripLength.y);
    // The ray starts a little off the wall so that it runs along the surface and not inside it.
    // Something met after 0.5 m cuts the drip to 0.48 m.
    if (const auto hit = eng::Physics::Raycast(p + normal * k_DripRayLift, dir, length + k_DripRayLift,
                                               1 << Layers::Default, eng::QueryTriggers::Ignore))
        length = hit->distance - k_DripLedgeGap;
    if (length < k_MinDrip) return;
    TrimPools();
    const float w = gore::Range(0.4f, 0.65f);
    const float growTime = length * gore::Range(0.7f, 1.4f) * m_Cfg.dripSecondsPerMetre;
    // The width is length * w and the stretch 1 / w, so the quad is exactly length tall: 0.4 m
    // with w = 0.5 is 0.2 m wide. Its centre lies 0.38 of the length down, which leaves the top
    // edge 0.12 of the length above the point struck. The tangent -dir turns the drawing's top up
    // the wall.
    m_Pools.push_back(Decal(&GetTransform(), p + dir * (k_DripCentre * length), normal, length * w, 1.0f,
                            BloodShape::Drip, -dir, 1.0f / w, growTime));
}

void GoreFX::Splash(eng::Vec3 from, float size) {
    if (!On()) return;
    GoreFX& hub = *Instance();
    const auto hit = FloorBelow(from, k_SplashReach);
    if (!hit) return;
    hub.TrimPools();
    hub.m_Pools.push_back(
        hub.Decal(&hub.GetTransform(), hit->point, hit->normal, size, 1.0f, BloodShape::Splat, std::nullopt, 1.0f));
    const int scatter = Mobile() ? k_MobileSplashScatter : k_SplashScatter;
    for (int i = 0; i < scatter; ++i) {
        const float a = 2.0f * eng::k_Pi * gore::Rng().Next01();
        const eng::Vec2 dir{std::cos(a), std::sin(a)};
        const float r = gore::Range(0.45f, 1.1f) * size;
        const eng::Vec3 offset{dir.x * r, 0.0f, dir.y * r};
        // Each scattered spot looks for its own floor, from 0.3 m above the main splat down to 0.7
        // m below it, so blood beside a step lies at the right height or is left out over a drop.
        const auto spot = FloorBelow(hit->point + offset + eng::Vec3(0.0f, k_ScatterLift, 0.0f), k_ScatterReach);
        if (!spot) continue;
        hub.TrimPools();
        const BloodShape shape = gore::Rng().Next01() < 0.5f ? BloodShape::Spray : BloodShape::Splat;
        // The offset doubles as the tangent, so these marks point away from the middle of the
        // splash.
        hub.m_Pools.push_back(hub.Decal(&hub.GetTransform(), spot->point, spot->normal, gore::Range(0.18f, 0.4f) * size,
                                        1.0f, shape, offset, 1.25f));
    }
}

void GoreFX::Smear(eng::Vec3 above, eng::Vec3 dir, float width) {
    if (!On()) return;
    GoreFX& hub = *Instance();
    const auto hit = FloorBelow(above + eng::Vec3(0.0f, k_SmearLift, 0.0f), k_SmearReach);
    if (!hit) return;
    hub.TrimPools();
    hub.m_Pools.push_back(hub.Decal(&hub.GetTransform(), hit->point, hit->normal,
                                    gore::Range(0.8f, 1.15f) * width * 0.5f, 0.9f, BloodShape::Streak, dir, 1.7f));
}

void GoreFX::Footprint(eng::Vec3 point, eng::Vec3 normal, eng::Vec3 forward, bool left, float strength) {
    if (!On() || strength <= k_MinFootprint) return;
    GoreFX& hub = *Instance();
    hub.TrimPools();
    const float alpha = eng::Clamp01(strength);
    // Multiplying by k_PoolScale cancels the division in Decal, which makes the quad exactly 0.105
    // m wide and 0.27 m long.
    BloodPool q = hub.Decal(&hub.GetTransform(), point, normal, k_PoolScale * k_FootprintWidth, alpha, BloodShape::Pool,
                            forward, k_FootprintStretch, 0.0f);
    q.round = false;
    // Print flag, side (-1 left, 1 right), strength and a random number. BloodAt skips decals with
    // the flag set, so a print does not wet the next foot.
    q.print = {1.0f, left ? -1.0f : 1.0f, alpha, gore::Rng().Next01()};
    q.alpha = 0.35f + 0.65f * alpha;
    eng::Color c = gore::ToColor(hub.m_Cfg.bloodColor);
    c.a *= q.alpha;
    // Decal has already sent its values, without the print and with the plain strength as alpha,
    // so they are sent again. A strength of 0.2 now shows at 0.48.
    hub.ApplyPool(q, c);
    hub.m_Pools.push_back(q);
}

void GoreFX::DeathPool(eng::GameObject* /*owner*/, eng::Transform& pelvis, float scale) {
    if (!On()) return;
    GoreFX& hub = *Instance();
    const auto hit = FloorBelow(pelvis.Position() + eng::Vec3(0.0f, k_DeathPoolLift, 0.0f), k_DeathPoolReach);
    if (!hit) return;
    hub.TrimPools();
    const GoreConfig& cfg = hub.m_Cfg;
    BloodPool q = hub.Decal(&hub.GetTransform(), hit->point, hit->normal, eng::Clamp01(scale) * cfg.deathPoolSize, 1.0f,
                            BloodShape::Pool, std::nullopt, 1.0f, std::max(1.0f, cfg.deathPoolSpreadTime));
    q.round = false;
    // Birth lies in the future, so the age is negative while the pool spreads and its lifetime
    // counts from the end of the spreading.
    q.born = eng::Time::Now() + cfg.deathPoolSpreadTime;
    hub.m_Pools.push_back(q);
}

// Gives 0 for dry floor up to 1 for fresh blood, taking the wettest decal in reach and not a sum.
// Wetness stays full for the first fifth of the limit, is 0.7 halfway and 0.2 at the limit; quads
// under 0.25 in scale count for less.
float GoreFX::BloodAt(eng::Vec3 point, float radius) {
    if (!On()) return 0.0f;
    const GoreFX& hub = *Instance();
    const GoreConfig& cfg = hub.m_Cfg;
    const float limit = cfg.bloodDryDelay + 0.6f * cfg.bloodDryTime;
    const double now = eng::Time::Now();
    float best = 0.0f;
    for (const BloodPool& q : hub.m_Pools) {
        if (!Alive(q) || q.print.x > 0.5f) continue;
        const float age = static_cast<float>(now - static_cast<double>(q.life.x));
        if (age > limit) continue;
        const eng::Vec3 at = q.t.Get()->GetTransform().Position();
        if (std::fabs(at.y - point.y) > k_WetHeight) continue;
        const float reach = k_WetReachShare * q.size + radius;
        const float wet = eng::Clamp01(1.2f - age / limit) * eng::Clamp01(4.0f * q.size);
        const float dx = at.x - point.x;
        const float dz = at.z - point.z;
        if (dx * dx + dz * dz <= reach * reach) best = std::max(best, wet);
    }
    return best;
}

void GoreFX::Stain(eng::GameObject* owner, eng::Transform* bone, eng::Vec3 pos, eng::Vec3 normal, float size) {
    if (!On() || !bone) return;
    GoreFX& hub = *Instance();
    const BloodShape shape = gore::Rng().Next01() < 0.5f ? BloodShape::Splat : BloodShape::Spray;
    // Parented to the bone, the stain moves with the body. It does not enter m_Pools, so neither
    // the pool cap nor the fading touches it.
    const BloodPool q = hub.Decal(bone, pos, normal, size, 1.0f, shape, std::nullopt, 1.0f);
    TrackStain(owner, q.t.Get());
}

void GoreFX::TrackStain(eng::GameObject* owner, eng::GameObject* stain) {
    GoreFX* hub = Instance();
    if (!hub || !owner || !stain) return;
    auto& list = hub->m_StainsByOwner[eng::Ref<eng::GameObject>(owner)];
    // Dead entries go first, or they would take up places under the cap and cost the body stains
    // that still show.
    std::erase_if(list, [](const eng::Ref<eng::GameObject>& s) { return !s.Get() || s.Get()->IsDestroying(); });
    const auto limit = static_cast<size_t>(std::max(hub->m_Cfg.maxStainsPerBody, 0));
    while (!list.empty() && list.size() >= limit) {
        if (eng::GameObject* oldest = list.front().Get(); oldest && !oldest->IsDestroying())
            eng::Scene::Destroy(*oldest);
        list.erase(list.begin());
    }
    list.push_back(eng::Ref<eng::GameObject>(stain));
}

void GoreFX::UpkeepPools(double now, float dt) {
    const float lifetime = m_Cfg.poolLifetime;
    const eng::Color blood = gore::ToColor(m_Cfg.bloodColor);
    for (size_t i = m_Pools.size(); i-- > 0;) {
        BloodPool& q = m_Pools[i];
        if (!Alive(q)) {
            m_Pools.erase(m_Pools.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (q.size < q.target) {
            // At 0.05 per second, the 0.012 one fed drop adds takes about a quarter of a second to
            // show.
            q.size = eng::MoveTowards(q.size, q.target, k_PoolGrowRate * dt);
            q.t.Get()->GetTransform().SetLocalScale(eng::Vec3(q.size, q.size * q.stretch, 1.0f));
        }
        // Full colour until 10 s before the end, then a straight fade: with 5 s left the alpha is
        // half of what the decal was laid with.
        const float age = static_cast<float>(now - q.born);
        if (age > lifetime) {
            DestroyDecal(q);
            m_Pools.erase(m_Pools.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (age > lifetime - k_FadeTime) {
            // From the alpha it was laid with: a faint print or smear never brightens as it goes.
            eng::Color c = blood;
            c.a = eng::Clamp01((lifetime - age) / k_FadeTime) * blood.a * q.alpha;
            ApplyPool(q, c);
        }
    }
}

}  // namespace qm
