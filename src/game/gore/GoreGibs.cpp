/*
 * Throws pieces of flesh and bone and answers their landing. Gibs picks definitions from the
 * configured list and TissueChunks builds its own; both pass them one by one to SpawnGib, which
 * assembles the object with mesh, collider, body, lifetime and an optional blood trail. m_Gibs
 * keeps the pieces oldest first, so the cap removes from the front, while m_PiecesByOwner groups
 * them by owner. GibImpact handles a landing: the sound first, then a splat or pool and a few
 * drops.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Layers.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/GibBody.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GoreKit.h"

namespace qm {
namespace {

// The spawn order matters when a mix exceeds the cap: the oldest pieces go first, so the kinds at
// the end of this list survive.
constexpr GibKind k_KindOrder[k_GibKindCount] = {GibKind::Meat, GibKind::Bone, GibKind::Flap, GibKind::Strand};
// A gib's body.
constexpr float k_MinGibMass = 0.005f;  // kg
constexpr float k_GibLinearDamping = 0.1f;
constexpr float k_GibAngularDamping = 0.8f;
constexpr float k_MinCapsuleRadius = 0.003f;  // m
constexpr float k_CapsuleRadiusShare = 0.85f;
constexpr float k_CapsuleLengthShare = 0.95f;
constexpr float k_BoxShare = 1.8f;  // of the half-extents: 0.9 of the bounds
// The blood trail of a flying gib.
constexpr float k_TrailHalfLife = 0.45f;  // s
constexpr float k_TrailSpeed = 0.3f;      // m/s
// A tissue chunk.
constexpr float k_ChunkMass = 150.0f;  // kg at scale 1: chunks are scaled to centimetres
constexpr int k_BlobVariants = 4;
// A gib's landing.
constexpr float k_SquelchSpeed = 6.0f;  // m/s of a full squelch
constexpr float k_SquelchVolume = 0.4f;
constexpr int k_LandingDrops = 3;
constexpr float k_LandingDropLift = 0.01f;  // m off the surface
constexpr float k_LandingDropLife = 0.8f;   // s

// An object already marked for destruction counts as gone, even while its reference still
// resolves.
bool ObjectAlive(const eng::Ref<eng::GameObject>& ref) {
    const eng::GameObject* o = ref.Get();
    return o && !o->IsDestroying();
}

// Ties go to the lower axis: (2, 2, 1) gives 0 and (1, 2, 2) gives 1.
int LongestAxis(eng::Vec3 e) {
    if (e.x >= e.y && e.x >= e.z) return 0;
    return e.y >= e.z ? 1 : 2;
}

}  // namespace

void GoreFX::Gibs(eng::GameObject* owner, eng::Vec3 pos, eng::Vec3 dir, eng::Vec3 inherit, const GibMix& mix,
                  eng::Color skin, float speed) {
    if (!On()) return;
    GoreFX& hub = *Instance();
    if (hub.gibs.empty() || mix.Total() <= 0) return;
    const eng::Vec3 d = gore::DirOrUp(dir);
    // The speed argument is a factor on the configured speed, not metres per second.
    const float push = hub.m_Cfg.gibSpeed * speed;
    for (const GibKind kind : k_KindOrder) {
        for (int i = 0; i < mix.Count(kind); ++i) {
            const int pick = hub.PickGib(kind);
            // No definition of this kind has a mesh, so further tries would fail too; the loop
            // goes on with the next kind.
            if (pick < 0) break;
            // A copy: spawning may not touch the array, but the definition must outlive the call.
            const GibDef def = hub.gibs[static_cast<size_t>(pick)];
            // The scale of 0 asks SpawnGib to roll a size between 0.8 and 1.2.
            hub.SpawnGib(owner, def, pos, d, inherit, skin, push, 0.0f);
        }
    }
}

void GoreFX::TissueChunks(eng::GameObject* owner, eng::Vec3 pos, eng::Vec3 dir, eng::Vec3 inherit, TissueCell cell,
                          int count, float size, float speed) {
    if (!On()) return;
    GoreFX& hub = *Instance();
    if (!hub.tissueMaterial || count <= 0) return;
    const eng::Vec3 d = gore::DirOrUp(dir);
    if (hub.m_TissueMats.empty()) hub.m_TissueMats = {hub.tissueMaterial};
    const float push = hub.m_Cfg.gibSpeed * speed;
    for (int i = 0; i < count; ++i) {
        GibDef def;
        def.kind = GibKind::Meat;
        def.mesh = Tissue::Blob(cell, gore::Rng().RangeInt(0, k_BlobVariants));
        def.materials = hub.m_TissueMats;
        // A negative slot skips the tint in SpawnGib, so the white passed below has no effect.
        def.skinSlot = -1;
        def.mass = k_ChunkMass;
        // The size must be above zero, because SpawnGib replaces any other scale with a random one
        // near 1. At a final scale of 0.05 the mass is 0.000125 * 150 = 0.01875 kg.
        hub.SpawnGib(owner, def, pos, d, inherit, eng::Color::White(), push, size * gore::Range(0.75f, 1.25f));
    }
}

// Returns an index into gibs, or -1 when no entry of the kind has a mesh. With three matches the
// first is taken at once and survives the other two with chance 1/2 * 2/3 = 1/3.
int GoreFX::PickGib(GibKind kind) {
    int choice = -1;
    int seen = 0;
    for (size_t i = 0; i < gibs.size(); ++i) {
        if (gibs[i].kind != kind || !gibs[i].mesh) continue;
        ++seen;
        // Each of n seen so far takes over with chance 1/n: one pass, a uniform pick.
        if (gore::Rng().Next01() * static_cast<float>(seen) < 1.0f) choice = static_cast<int>(i);
    }
    return choice;
}

eng::GameObject* GoreFX::SpawnGib(eng::GameObject* owner, const GibDef& d, eng::Vec3 pos, eng::Vec3 dir,
                                  eng::Vec3 inherit, eng::Color skin, float speed, float scale) {
    if (!d.mesh) return nullptr;
    // Pieces that have expired are dropped first, so that they don't use up the cap and push out
    // live ones.
    std::erase_if(m_Gibs, [](const eng::Ref<eng::GameObject>& g) { return !ObjectAlive(g); });
    // A negative setting is raised to 0 before the cast; otherwise it would wrap to a huge limit.
    const auto limit = static_cast<size_t>(std::max(m_Cfg.maxGibs, 0));
    // The test is >= to leave room for the new piece: at a limit of 40 with 40 alive, one is
    // destroyed.
    while (!m_Gibs.empty() && m_Gibs.size() >= limit) {
        if (eng::GameObject* oldest = m_Gibs.front().Get(); oldest && !oldest->IsDestroying())
            eng::Scene::Destroy(*oldest);
        m_Gibs.erase(m_Gibs.begin());
    }

    eng::GameObject& gib = eng::GameObject::Create("Gib_" + std::string(GibKindName(d.kind)));
    gib.SetLayer(Layers::Gib);
    // Written as a negation so that a NaN scale is replaced as well.
    if (!(scale > 0.0f)) scale = gore::Range(0.8f, 1.2f);
    eng::Transform& t = gib.GetTransform();
    t.SetPositionAndRotation(pos + 0.02f * gore::InBall(), gore::AnyRotation());
    t.SetLocalScale(eng::Vec3(scale));
    gib.AddComponent<eng::MeshFilter>().SetMesh(d.mesh);
    eng::MeshRenderer& renderer = gib.AddComponent<eng::MeshRenderer>();
    renderer.SetMaterials(d.materials);
    if (d.skinSlot >= 0) {
        // The block is shared between spawns: clearing it on both sides keeps old values out and
        // this skin colour from reaching the next user.
        m_Block.Clear();
        m_Block.SetColor(gore::BaseColorId(), skin);
        renderer.SetPropertyBlock(m_Block, d.skinSlot);
        m_Block.Clear();
    }

    const eng::Bounds& b = d.mesh->GetBounds();
    const eng::Vec3 e = b.extents;
    eng::Collider* collider = nullptr;
    // Bones and strands get a capsule along their longest axis, the other kinds a box. Both are
    // sized from the mesh's own bounds, with the scale left to the transform.
    if (d.kind == GibKind::Bone || d.kind == GibKind::Strand) {
        const int axis = LongestAxis(e);
        const float radius =
            std::max(k_MinCapsuleRadius, k_CapsuleRadiusShare * std::min(e[(axis + 1) % 3], e[(axis + 2) % 3]));
        eng::CapsuleCollider& capsule = gib.AddComponent<eng::CapsuleCollider>();
        capsule.SetCenter(b.center);
        capsule.SetDirection(axis);
        capsule.SetRadius(radius);
        // Never shorter than its own diameter. Half-extents (0.01, 0.06, 0.02) give axis 1, radius
        // 0.85 * 0.01 = 0.0085 and height 1.9 * 0.06 = 0.114.
        capsule.SetHeight(std::max(2.0f * k_CapsuleLengthShare * e[axis], 2.0f * radius));
        collider = &capsule;
    } else {
        eng::BoxCollider& box = gib.AddComponent<eng::BoxCollider>();
        box.SetCenter(b.center);
        box.SetSize(k_BoxShare * e);
        collider = &box;
    }
    collider->SetMaterial(gibPhysics);

    eng::Rigidbody& body = gib.AddComponent<eng::Rigidbody>();
    // Mass follows volume, so scale 1.2 weighs 1.728 times d.mass; the floor keeps tiny pieces
    // from becoming almost massless.
    body.SetMass(std::max(k_MinGibMass, scale * scale * scale * d.mass));
    body.SetInterpolate(true);
    body.SetSpeculative(true);
    body.SetLinearDamping(k_GibLinearDamping);
    body.SetAngularDamping(k_GibAngularDamping);
    // With a unit dir the random part, shorter than 0.75, can neither cancel nor reverse it:
    // pieces stay within about 49 degrees of dir.
    const eng::Vec3 flight = gore::NormOrZero(dir + 0.75f * gore::InBall()) * gore::Range(1.2f, 3.4f) * speed;
    // The inherited velocity is added unscaled; only the throw and the upward lift follow speed.
    const eng::Vec3 velocity = inherit + flight + eng::k_Up * gore::Range(0.4f, 1.4f) * speed;
    body.SetVelocity(velocity);
    body.SetAngularVelocity(gore::InBall() * gore::Range(6.0f, 22.0f));

    GibBody& life = gib.AddComponent<GibBody>();
    // The spread of 15 percent either way keeps the pieces of one burst from vanishing together.
    life.lifetime = m_Cfg.gibLifetime * gore::Range(0.85f, 1.15f);

    if (m_Cfg.gibTrailRate > 0.0f)
        Stream(nullptr, &t, t.Position(), -velocity, m_Cfg.gibTrailRate, k_TrailHalfLife, k_TrailSpeed, false,
               BleedKind::Capillary);

    m_Gibs.push_back(eng::Ref<eng::GameObject>(gib));
    if (owner) {
        auto& pieces = m_PiecesByOwner[eng::Ref<eng::GameObject>(owner)];
        std::erase_if(pieces, [](const eng::Ref<eng::GameObject>& p) { return !ObjectAlive(p); });
        pieces.push_back(eng::Ref<eng::GameObject>(gib));
    }
    return &gib;
}

void GoreFX::GibImpact(eng::Vec3 point, eng::Vec3 normal, eng::Vec3 relativeVelocity, float speed, bool mark) {
    GoreFX* hub = Instance();
    if (!hub) return;
    // Plays before the On() test, so landings are heard with gore off or without a mark. At 3 m/s
    // the volume is 0.5 * 0.4 = 0.2.
    ImpactAudio::Play(ImpactSound::Squelch, point, eng::Clamp01(speed / k_SquelchSpeed) * k_SquelchVolume);
    if (!On() || !mark) return;
    const GoreConfig& cfg = hub->m_Cfg;
    if (speed > cfg.splatMinSpeed) {
        // Leaves the part of the reversed velocity that lies in the surface, given a unit normal:
        // (3, -4, 0) on normal (0, 1, 0) becomes (-3, 0, 0).
        const eng::Vec3 back = -relativeVelocity;
        hub->AddSplat(point, normal, back - normal * eng::Dot(back, normal), speed);
    } else {
        hub->AddPool(point, normal);
    }
    for (int i = 0; i < k_LandingDrops; ++i) {
        // The random offset is no longer than a unit normal, so no drop heads into the surface.
        const eng::Vec3 d = gore::NormOrZero(normal + gore::InBall());
        // Capped at 4 m/s, so a landing at 10 m/s throws drops at 1.2 to 3.6 m/s.
        const float s = std::min(speed, 4.0f) * gore::Range(0.3f, 0.9f);
        Drop(point + normal * k_LandingDropLift, d * s, gore::Range(0.005f, 0.011f), k_LandingDropLife);
    }
}

}  // namespace qm
