/*
 * Creates a wound mark as a child object and animates its opening through shader properties.
 * Create sets up the object, fills in the decal and applies an opening of zero; OnFrame then turns
 * elapsed time into a curve value, scales it by the target and passes it to Apply, until the mark
 * is fully open and the component disables itself. OnDestroy takes the patch mesh out of the
 * filter and lets go of it.
 */
#include "game/body/wounds/WoundDecal.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace qm {

namespace {

constexpr int k_SoakOrder = -1;    // soaks draw under the other marks
constexpr int k_BandageOrder = 1;  // bandages over them

float Now() { return static_cast<float>(eng::Time::Now()); }

// One generator serves all the decals, so a mark's seed depends on how many were made before it.
eng::Random& SeedRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x9E3779B97F4A7C15ull);
    return s_Random;
}

// Comparing floats with == works here because the kinds are small whole numbers, which a float
// holds exactly.
const char* NameOf(float kind) {
    if (kind == WoundKind::Streak) return "BloodStreak";
    if (kind == WoundKind::Bruise) return "Bruise";
    if (kind == WoundKind::Soak) return "BloodSoak";
    if (kind == WoundKind::Bandage) return "Bandage";
    return "Wound";
}

}  // namespace

WoundDecal& WoundDecal::Create(eng::Transform& parent, std::shared_ptr<eng::Mesh> mesh,
                               std::shared_ptr<eng::Material> material, float kind, eng::Vec4 gash, float openTime,
                               float delay, float target, eng::Vec4 inside) {
    eng::GameObject& object = eng::GameObject::Create(NameOf(kind), &parent);
    object.SetLayer(parent.Object().Layer());
    object.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
    object.GetTransform().SetLocalRotation(eng::Quat::Identity());
    object.GetTransform().SetLocalScale(eng::Vec3(1.0f));
    // Passed as a copy, because the decal takes the pointer itself further down; moving it here
    // would leave m_Mesh empty.
    object.AddComponent<eng::MeshFilter>(mesh);
    auto& renderer = object.AddComponent<eng::MeshRenderer>(std::move(material));
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    renderer.SetSortingOrder(kind == WoundKind::Soak ? k_SoakOrder : kind == WoundKind::Bandage ? k_BandageOrder : 0);

    auto& decal = object.AddComponent<WoundDecal>();
    decal.m_Renderer = renderer;
    decal.m_Mesh = std::move(mesh);
    decal.m_Inside = inside;
    decal.m_Kind = kind;
    decal.m_Gash = gash;
    decal.m_Seed = SeedRandom().Range(0.0f, k_MaxSeed);
    decal.m_Born = Now();
    // OnFrame divides by this, so an opening time of zero is raised to the minimum.
    decal.m_OpenTime = std::max(openTime, k_MinOpenTime);
    decal.m_Target = target;
    decal.m_Delay = delay;
    // Fills the property block at once, so the mark has its own values before its first OnFrame.
    decal.Apply(0.0f);
    return decal;
}

// Streaks and bandages grow evenly. Soaks spread fast and then slow down: a quarter of the time
// gives half the size. The rest burst open and ease out: half the time gives 0.875.
float WoundDecal::Curve(float kind, float t) {
    t = eng::Clamp01(t);
    if (kind == WoundKind::Streak || kind == WoundKind::Bandage) return t;
    if (kind == WoundKind::Soak) return std::sqrt(t);
    const float rest = 1.0f - t;
    return 1.0f - rest * rest * rest;
}

void WoundDecal::Apply(float open) {
    m_Block.SetFloat("_Kind", m_Kind);
    m_Block.SetFloat("_Open", open);
    m_Block.SetVector("_Gash", m_Gash);
    m_Block.SetVector("_Inside", m_Inside);
    m_Block.SetFloat("_Seed", m_Seed);
    m_Block.SetFloat("_Wet", 1.0f);
    if (eng::MeshRenderer* renderer = m_Renderer.Get()) renderer->SetPropertyBlock(m_Block);
}

void WoundDecal::OnFrame() {
    // Negative during the delay, so the clamp holds the mark closed. With a delay of 2 s and an
    // opening time of 4 s, t is 0.5 four seconds after creation; a gash with target 0.8 is then
    // open by 0.7.
    const float t = eng::Clamp01((Now() - m_Born - m_Delay) / m_OpenTime);
    Apply(Curve(m_Kind, t) * m_Target);
    // The final values stay in the block once the mark has opened.
    if (t >= 1.0f) SetEnabled(false);
}

void WoundDecal::OnDestroy() {
    // The patch was made for this mark alone: nothing else may keep drawing it.
    if (auto* filter = Object().GetComponent<eng::MeshFilter>()) filter->SetMesh(nullptr);
    m_Mesh.reset();
}

}  // namespace qm
