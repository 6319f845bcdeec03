// Spilling entrails, the per-body registry, adding loops, the tube mesh's buffers, handing the
// entrails to a corpse, and still-picture previews.

#include "game/gore/Entrails.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"

namespace qm {

namespace {

constexpr float k_DirMinSq = 1e-6f;
constexpr float k_PinOut = 0.004f;   // m the pins sit out of the wound plane
constexpr float k_SpanTrim = 0.02f;  // m kept clear at each end of the opening
constexpr float k_SpanMin = 0.01f;   // m, half-spread of the pins along the opening
constexpr float k_SpanMax = 0.09f;
constexpr float k_GapMin = 0.03f;  // m between a loop's two pins
constexpr float k_GapMax = 0.065f;
constexpr float k_LongLoopBase = 0.6f;  // share of the length range of a long loop
constexpr float k_LongLoopSpread = 0.4f;
constexpr float k_ShortLoopScale = 0.45f;  // of the squared random share of a short loop
constexpr float k_NextLoopMin = 0.25f;     // s between loops coming out
constexpr float k_NextLoopMax = 0.7f;
constexpr float k_Bulge = 0.025f;   // m a fresh loop bows outward
constexpr float k_Jitter = 0.004f;  // m of noise on the fresh nodes
constexpr float k_UvAround = 0.125f;
constexpr float k_UvAlong = 0.085f;
constexpr int k_Rings = 40;
// One vertex more than there are sides: the last repeats the first position, so u can run from 0
// to 8 * 0.125 = 1 without a jump back at the seam.
constexpr int k_RingVerts = Entrails::k_Sides + 1;

eng::Random& GutRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x6D7E5A11D0C0FFEEull);
    return s_Random;
}

// Comparing the first bone alone rejects most other bodies cheaply; the full comparison of all 16
// then decides.
bool SameBody(const BoneSet& a, const BoneSet& b) {
    if (a[0] != b[0]) return false;
    return a == b;
}

eng::Transform* PelvisOf(const BoneSet& bones) {
    eng::GameObject* pelvis = bones[0].Get();
    return pelvis != nullptr ? &pelvis->GetTransform() : nullptr;
}

// Entries already marked for destruction must go before Spill searches or counts, or new loops
// could be added to entrails about to vanish and dying ones would fill the limit.
void Purge(std::vector<Entrails*>& live) {
    std::erase_if(live, [](const Entrails* e) { return e == nullptr || e->IsDestroying(); });
}

}  // namespace

// Tries reuse first, then makes room, then creates. A body that already has entrails therefore
// never pushes out another body's, and the newest entry always ends up at the back of s_Live.
Entrails* Entrails::Spill(const BoneSet& bones, const AvatarConfig& avatar, eng::Vec3 wound, eng::Vec3 outward,
                          eng::Vec3 along, float length, int loops) {
    const GoreConfig* g = GoreFX::Config();
    std::shared_ptr<eng::Material> material = GoreFX::GutMaterial();
    if (!GoreFX::On() || g == nullptr || !material || PelvisOf(bones) == nullptr || loops <= 0 || !g->entrails) {
        return nullptr;
    }
    Purge(s_Live);
    for (Entrails* e : s_Live) {
        if (!SameBody(e->m_Bones, bones)) continue;
        // Only one loop is added here, whatever the caller asked for, so repeated wounds to one
        // belly build up slowly towards the cap in AddLoops.
        e->AddLoops(wound, outward, along, length, 1);
        return e;
    }
    // The lower bound of 1 also keeps a negative setting from turning into a huge size_t, which
    // would switch the limit off.
    const size_t limit = static_cast<size_t>(std::max(1, g->maxEntrailBodies));
    // The front is the oldest, so it goes first. With a limit of 4 and 4 live, one is removed and
    // the new entry brings the count back to 4.
    while (!s_Live.empty() && s_Live.size() >= limit) {
        eng::Scene::Destroy(s_Live.front()->Object());
        s_Live.erase(s_Live.begin());
    }
    Entrails* e = Create(bones, avatar, *g, std::move(material));
    e->AddLoops(wound, outward, along, length, loops);
    s_Live.push_back(e);
    return e;
}

void Entrails::SetOut(const BoneSet& bones, float amount) {
    for (Entrails* e : s_Live) {
        if (e != nullptr && !e->IsDestroying() && SameBody(e->m_Bones, bones)) e->m_Out = eng::Clamp01(amount);
    }
}

bool Entrails::Has(const BoneSet& bones) {
    return std::any_of(s_Live.begin(), s_Live.end(), [&bones](const Entrails* e) {
        return e != nullptr && !e->IsDestroying() && SameBody(e->m_Bones, bones);
    });
}

// The bones must have a live pelvis, which both callers here check first. The result has no loops
// and is not in s_Live; Spill adds it, Preview leaves it out. Both configs are copied into the
// component, so it keeps its own settings.
Entrails* Entrails::Create(const BoneSet& bones, const AvatarConfig& avatar, const GoreConfig& g,
                           std::shared_ptr<eng::Material> material) {
    eng::GameObject& object = eng::GameObject::Create("Entrails", PelvisOf(bones));
    object.SetLayer(Layers::Gib);
    eng::Transform& t = object.GetTransform();
    // Sitting exactly on the pelvis lets the mesh, built in this object's own frame, follow the
    // body.
    t.SetLocalPosition(eng::Vec3(0.0f));
    t.SetLocalRotation(eng::Quat::Identity());
    t.SetLocalScale(eng::Vec3(1.0f));
    auto& renderer = object.AddComponent<eng::MeshRenderer>(std::move(material));
    renderer.SetCastShadows(true);
    Entrails& e = object.AddComponent<Entrails>();
    e.m_Bones = bones;
    e.m_Avatar = avatar;
    e.m_Gore = g;
    e.m_WorldMask = static_cast<uint32_t>(Layers::Mask(Layers::Default));
    e.m_Mesh = eng::Mesh::Create("Entrails");
    e.m_Mesh->MarkDynamic();
    object.AddComponent<eng::MeshFilter>(e.m_Mesh);
    return &e;
}

Entrails* Entrails::Preview(const BoneSet& bones, const AvatarConfig& avatar, const GoreConfig& g,
                            std::shared_ptr<eng::Material> material, eng::Vec3 wound, eng::Vec3 outward,
                            eng::Vec3 along, float length, int loops, float seconds) {
    if (PelvisOf(bones) == nullptr || loops <= 0) return nullptr;
    Entrails* e = Create(bones, avatar, g, std::move(material));
    e->AddLoops(wound, outward, along, length, loops);
    // Runs the simulation at once in fixed steps instead of over frames, about 90 steps for each
    // second asked for. The clock advances before each step. With zero seconds the loops keep
    // their fresh pose.
    while (e->m_Now < seconds) {
        e->m_Now += k_Step;
        e->Step();
    }
    e->BuildMesh();
    return e;
}

// The pins are stored in the pelvis's frame, so they carry over to the new pelvis unchanged, while
// the nodes stay where they are in the world. Without a pelvis nothing changes, and the old bones
// are kept.
void Entrails::Rebind(const BoneSet& bones) {
    eng::Transform* pelvis = PelvisOf(bones);
    if (pelvis == nullptr) return;
    m_Out = 1.0f;
    m_Bones = bones;
    eng::Transform& t = GetTransform();
    // The local pose is read before the parent changes and written back after, so the object sits
    // on the new pelvis just as it sat on the old one.
    const eng::Vec3 local = t.LocalPosition();
    const eng::Quat rotation = t.LocalRotation();
    t.SetParent(pelvis, false);
    t.SetLocalPosition(local);
    t.SetLocalRotation(rotation);
}

// Takes world-space vectors, which need not be unit length or perpendicular. Loops already present
// count towards maxEntrailLoops, so fewer than count may be added, or none.
void Entrails::AddLoops(eng::Vec3 wound, eng::Vec3 outward, eng::Vec3 along, float length, int count) {
    const eng::Transform* pelvis = PelvisOf(m_Bones);
    if (pelvis == nullptr) return;
    eng::Random& random = GutRandom();
    outward = eng::LengthSquared(outward) <= k_DirMinSq ? pelvis->Forward() : eng::Normalized(outward);
    // Removing the outward part lays the direction in the wound plane. If nothing is left, because
    // it was zero or parallel to outward, a perpendicular from outward and up replaces it.
    along = along - outward * eng::Dot(along, outward);
    along = eng::LengthSquared(along) <= k_DirMinSq ? eng::Normalized(eng::Cross(outward, eng::k_Up))
                                                    : eng::Normalized(along);
    // Half the opening less the trim, kept between 0.01 and 0.09 m. A 0.14 m wound gives 0.07 -
    // 0.02 = 0.05; a 0.05 m one gives 0.005, raised to 0.01.
    const float h = std::clamp(0.5f * length - k_SpanTrim, k_SpanMin, k_SpanMax);
    const int maxLoops = m_Gore.maxEntrailLoops;
    for (int i = 0; i < count && static_cast<int>(m_Loops.size()) < maxLoops; ++i) {
        Loop loop;
        const eng::Vec3 centre = wound + outward * k_PinOut + along * random.Range(-h, h);
        const float gap = random.Range(k_GapMin, k_GapMax) * 0.5f;
        const eng::Vec3 a = centre - along * gap;
        const eng::Vec3 b = centre + along * gap;
        loop.pinA = pelvis->InverseTransformPoint(a);
        loop.pinB = pelvis->InverseTransformPoint(b);
        const float v = random.Next01();
        // The size grows with each push, so on an empty body loops 0, 3, 6 are long. A single loop
        // added later is long only if the body then holds a multiple of three.
        const bool longLoop = i % 3 == 0 && m_Loops.size() % 3 == 0;
        // Long loops take 0.6 to 1.0 of the length range and short ones 0 to 0.45. Squaring
        // favours the low end: v = 0.5 gives only 0.1125.
        const float f = longLoop ? k_LongLoopBase + k_LongLoopSpread * v : k_ShortLoopScale * v * v;
        loop.full = m_Gore.entrailLength.x + (m_Gore.entrailLength.y - m_Gore.entrailLength.x) * f;
        // The first loop starts at once and the third 0.5 to 1.4 s later. Each draws its own
        // factor, so neighbours can come out in swapped order.
        loop.start = m_Now + static_cast<float>(i) * random.Range(k_NextLoopMin, k_NextLoopMax);
        loop.phase = 10.0f * random.Next01();
        for (int j = 0; j < k_Nodes; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(k_Nodes - 1);
            // The sine is zero at both pins and largest in the middle, so the fresh rope bows out
            // by up to 0.025 m. The noise keeps it from being a perfect arc.
            const eng::Vec3 p =
                a + (b - a) * u + outward * (k_Bulge * std::sin(eng::k_Pi * u)) + random.InsideUnitSphere() * k_Jitter;
            loop.p[static_cast<size_t>(j)] = p;
            // Equal current and previous positions mean the verlet rope starts with no velocity.
            loop.prev[static_cast<size_t>(j)] = p;
            loop.floor[static_cast<size_t>(j)] = -std::numeric_limits<float>::infinity();
        }
        m_Loops.push_back(loop);
    }
    ResizeBuffers();
}

// Rebuilds the buffers for all loops. Clearing m_BuiltNodes is what makes the next BuildMesh run
// even if no rope moved; until then each vertex sits at the origin and the tube has no area.
void Entrails::ResizeBuffers() {
    const size_t loops = m_Loops.size();
    m_BuiltNodes.clear();
    m_Verts.assign(loops * k_VertsPerLoop, eng::Vec3(0.0f));
    m_Normals.assign(loops * k_VertsPerLoop, eng::Vec3(0.0f, 1.0f, 0.0f));
    std::vector<eng::Vec2> uvs(loops * k_VertsPerLoop);
    std::vector<uint32_t> indices;
    indices.reserve(loops * k_IndicesPerLoop);
    for (size_t l = 0; l < loops; ++l) {
        const auto base = static_cast<uint32_t>(l * k_VertsPerLoop);
        for (int r = 0; r < k_Rings; ++r) {
            for (int s = 0; s < k_RingVerts; ++s) {
                // The phase shifts the texture along the tube, so loops do not all show the same
                // stretch of it.
                uvs[base + static_cast<size_t>(r * k_RingVerts + s)] =
                    eng::Vec2(static_cast<float>(s) * k_UvAround, static_cast<float>(r) * k_UvAlong + m_Loops[l].phase);
            }
        }
        // Each of the 39 gaps between rings gets 8 quads of two triangles: 39 * 8 * 6 = 1872
        // indices, which is k_IndicesPerLoop. Loops are not joined to each other, as base moves on
        // by a whole loop.
        for (int r = 1; r < k_Rings; ++r) {
            const uint32_t a = base + static_cast<uint32_t>((r - 1) * k_RingVerts);
            const uint32_t b = base + static_cast<uint32_t>(r * k_RingVerts);
            for (uint32_t s = 0; s < static_cast<uint32_t>(k_Sides); ++s) {
                indices.insert(indices.end(), {a + s, a + s + 1, b + s, a + s + 1, b + s + 1, b + s});
            }
        }
    }
    if (!m_Mesh) return;
    m_Mesh->Clear();
    m_Mesh->SetVertices(m_Verts);
    m_Mesh->SetNormals(m_Normals);
    m_Mesh->SetUVs(uvs);
    m_Mesh->SetTriangles(indices);
}

void Entrails::OnDestroy() {
    std::erase(s_Live, this);
    m_Mesh.reset();
}

Entrails::~Entrails() { std::erase(s_Live, this); }

}  // namespace qm
