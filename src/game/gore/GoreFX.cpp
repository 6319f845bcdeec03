/*
 * Sets up the one gore hub of a scene and keeps track of what it has put there. OnCreate copies
 * the settings, builds the decal quad and the drop, mist and spark systems, and hands the light to
 * the shaders. Drops that strike something raise an event that leads to HandleImpacts, while
 * OnFrame refills the impact budget and looks after the pools. Pieces, stains and streams are
 * listed by owner so that they can be cleared, moved to another body or forgotten together. The
 * static calls look up the hub themselves and give nothing, zero or false without one.
 */
#include "game/gore/GoreFX.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/core/startup/PostFxPolicy.h"
#include "game/gore/BloodStream.h"
#include "game/gore/GoreKit.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace gore {

// One generator serves all the helpers here, so an extra draw anywhere shifts the numbers that
// every later caller gets.
eng::Random& Rng() {
    static eng::Random& s_Random = eng::ProcessRandom(0x6B1D5EEDC0FFEE01ull);
    return s_Random;
}

float Range(float a, float b) { return a + (b - a) * Rng().Next01(); }
eng::Vec3 InBall() { return Rng().InsideUnitSphere(); }

// The result has unit length even for a zero vector, which would otherwise be divided by zero. Use
// NormOrZero where no direction must stay no direction.
eng::Vec3 DirOrUp(eng::Vec3 dir) {
    const float sq = eng::LengthSquared(dir);
    return sq > GoreFX::k_DirEpsilon ? dir / std::sqrt(sq) : eng::k_Up;
}

eng::Vec3 NormOrZero(eng::Vec3 v) {
    const float length = eng::Length(v);
    return length > 1e-5f ? v / length : eng::Vec3(0.0f);
}

eng::Quat AnyRotation() {
    // Three uniform numbers spread evenly over the rotations.
    const float u1 = Rng().Next01();
    const float u2 = 2.0f * eng::k_Pi * Rng().Next01();
    const float u3 = 2.0f * eng::k_Pi * Rng().Next01();
    // The squares of a and b add up to 1, so the quaternion already has unit length: u1 = 0.36
    // gives 0.8 and 0.6. Normalising only takes off the rounding error.
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    return eng::Normalized(eng::Quat(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)));
}

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int RoundCount(double v) { return eng::RoundHalfEvenToInt(v); }

// Clamping first keeps the cast within a byte; 0.5 gives 127.5, which rounds to the even 128.
uint8_t ColorByte(float v) {
    return static_cast<uint8_t>(eng::RoundHalfEvenToInt(static_cast<double>(eng::Clamp01(v)) * 255.0));
}

// Here and in the three functions below the name is looked up on the first call only, as these run
// for every decal sent to the shader.
int BaseColorId() {
    static const int s_Id = eng::PropertyToId("_BaseColor");
    return s_Id;
}
int CellId() {
    static const int s_Id = eng::PropertyToId("_Cell");
    return s_Id;
}
int LifeId() {
    static const int s_Id = eng::PropertyToId("_Life");
    return s_Id;
}
int PrintId() {
    static const int s_Id = eng::PropertyToId("_Print");
    return s_Id;
}

}  // namespace gore

namespace {

// Light of the gore shaders when the scene has no directional light: (0.3, 0.8, -0.4) normalised.
constexpr eng::Vec4 k_FallbackLightDir{0.318f, 0.848f, -0.424f, 0.0f};

// The drop system.
constexpr float k_DropLifetime = 1.6f;  // s, the system's start lifetime
constexpr float k_DropRadiusScale = 0.4f;
constexpr float k_DropVelocityScale = 0.012f;  // s of travel in a stretched drop
constexpr float k_DropLengthScale = 1.3f;
// The mist system.
constexpr float k_MistGravity = 0.12f;  // share of gravity
constexpr float k_MistDrag = 4.0f;      // 1/s
// The spark system.
constexpr float k_SparkGravity = 0.9f;
constexpr float k_SparkDrag = 1.2f;  // 1/s
constexpr float k_SparkVelocityScale = 0.035f;
constexpr float k_SparkLengthScale = 1.0f;

bool Alive(const eng::Ref<eng::GameObject>& ref) {
    const eng::GameObject* object = ref.Get();
    return object && !object->IsDestroying();
}

void DestroyObject(const eng::Ref<eng::GameObject>& ref) {
    if (eng::GameObject* object = ref.Get(); object && !object->IsDestroying()) eng::Scene::Destroy(*object);
}

// The local pose is set after parenting, so the child sits exactly on its parent.
eng::GameObject& ResetChild(const char* name, eng::Transform& parent) {
    eng::GameObject& child = eng::GameObject::Create(name, &parent);
    child.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
    child.GetTransform().SetLocalRotation(eng::Quat::Identity());
    child.GetTransform().SetLocalScale(eng::k_One3);
    return child;
}

}  // namespace

// Callers use Instance() without a null check once this has returned true, so the test for the hub
// must stay part of it.
bool GoreFX::On() {
    const GoreFX* hub = Instance();
    return hub && LocalGoreEnabled && hub->m_Cfg.enableGore;
}

// Points into the hub itself, so it must not be kept beyond the hub's life.
const GoreConfig* GoreFX::Config() {
    const GoreFX* hub = Instance();
    return hub ? &hub->m_Cfg : nullptr;
}

std::shared_ptr<eng::Material> GoreFX::WoundMaterial() {
    const GoreFX* hub = Instance();
    return hub ? hub->woundMaterial : nullptr;
}

std::shared_ptr<eng::Material> GoreFX::TissueMaterial() {
    const GoreFX* hub = Instance();
    return hub ? hub->tissueMaterial : nullptr;
}

std::shared_ptr<eng::Material> GoreFX::GutMaterial() {
    const GoreFX* hub = Instance();
    return hub ? hub->gutMaterial : nullptr;
}

bool GoreFX::Mobile() { return PostFxPolicy::MobilePlatform(); }

void GoreFX::OnCreate() {
    // On a dedicated server the hub goes before s_Instance is set, so On() stays false there and
    // the static calls do nothing.
    if (DedicatedServer::Active()) {
        eng::Scene::Destroy(Object());
        return;
    }
    s_Instance = this;
    // Must come before the setup calls: SetupDrops takes the blood colour from it. It is a copy,
    // so a later change in GameConfig does not reach it by itself.
    m_Cfg = GameConfig::Instance().gore;
    m_Block.Clear();
    m_Events.reserve(k_EventCapacity);
    MakeQuad();
    SetupDrops();
    SetupMist();
    SetupSparks();
    SetLightValues();
}

void GoreFX::OnDestroy() {
    // Another hub may have registered since, and its entry must survive the end of this one.
    if (s_Instance.Get() == this) s_Instance.Reset();
    // The callback holds this hub's pointer and must not be called once the hub is gone.
    m_Impacts.Unsubscribe();
}

void GoreFX::SetupDrops() {
    eng::ParticleSystem* ps = GetComponent<eng::ParticleSystem>();
    if (!ps) ps = &Object().AddComponent<eng::ParticleSystem>();
    m_PS = ps;
    ps->Stop(true);
    eng::ParticleSettings& s = ps->Settings();
    s.looping = false;
    s.space = eng::ParticleSpace::World;
    s.maxParticles = k_DropCapacity;
    s.startLifetime = {k_DropLifetime, k_DropLifetime};
    s.startSpeed = {0.0f, 0.0f};
    s.gravity = eng::Physics::Gravity();
    s.startColorA = s.startColorB = gore::ToColor(m_Cfg.bloodColor);
    s.rateOverTime = 0.0f;  // no emitter: every drop is placed
    s.shape = eng::ParticleShape::Point;
    s.sheetColumns = 2;
    s.sheetRows = 2;
    s.sheetCycles = 1.0f;
    s.sheetRandomFrame = true;
    s.renderMode = eng::ParticleRenderMode::Stretched;
    s.velocityScale = k_DropVelocityScale;
    s.lengthScale = k_DropLengthScale;
    ps->SetMaterial(dropMaterial);
    ps->SetCastShadows(false);
    ps->SetReceiveShadows(false);

    eng::ParticleCollider* collider = GetComponent<eng::ParticleCollider>();
    if (!collider) collider = &Object().AddComponent<eng::ParticleCollider>();
    collider->system = ps;
    eng::ParticleCollisionSettings& c = collider->settings;
    c.layerMask = 1u << Layers::Default;
    // No bounce and full damping, together with the whole lifetime lost on contact, make one
    // landing of each drop, so a drop does not leave a trail of splats.
    c.dampen = 1.0f;
    c.bounce = 0.0f;
    c.lifetimeLoss = 1.0f;  // a drop dies where it lands
    c.quality = eng::ParticleCollisionQuality::High;
    c.radiusScale = k_DropRadiusScale;
    c.sendEvents = true;
    collider->Bind();
    m_Collider = collider;
    // Raised per object struck. The event list is a member, reused to save allocating, and is
    // emptied first so that only this object's collisions go to HandleImpacts, which lays the
    // blood.
    m_Impacts = collider->struck.Subscribe([this](eng::GameObject& struck) {
        eng::ParticleCollider* source = m_Collider.Get();
        if (!source) return;
        m_Events.clear();
        source->CollisionEvents(struck, m_Events);
        HandleImpacts(m_Events);
    });
    ps->Play();
}

void GoreFX::SetupMist() {
    eng::GameObject& child = ResetChild("BloodMist", GetTransform());
    eng::ParticleSystem& ps = child.AddComponent<eng::ParticleSystem>();
    m_Mist = ps;
    ps.Stop(true);
    eng::ParticleSettings& s = ps.Settings();
    s.looping = false;
    s.space = eng::ParticleSpace::World;
    s.maxParticles = k_MistCapacity;
    s.startSpeed = {0.0f, 0.0f};
    s.gravity = eng::Physics::Gravity() * k_MistGravity;
    s.rateOverTime = 0.0f;
    s.drag = k_MistDrag;
    // White keys leave the particle's own colour alone; only the alpha changes, falling quickly
    // from 0.75 to 0.35 and then slowly to nothing, while the puff grows from 0.6 to 1.8 times its
    // size.
    s.colorOverLifetime = eng::Gradient();
    s.colorOverLifetime.AddColorKey(0.0f, eng::Color::White());
    s.colorOverLifetime.AddColorKey(1.0f, eng::Color::White());
    s.colorOverLifetime.AddAlphaKey(0.0f, 0.75f);
    s.colorOverLifetime.AddAlphaKey(0.4f, 0.35f);
    s.colorOverLifetime.AddAlphaKey(1.0f, 0.0f);
    s.sizeOverLifetime = eng::Curve();
    s.sizeOverLifetime.AddKey(0.0f, 0.6f);
    s.sizeOverLifetime.AddKey(1.0f, 1.8f);
    s.renderMode = eng::ParticleRenderMode::Billboard;
    // Without a mist material the puffs borrow that of the drops.
    ps.SetMaterial(mistMaterial ? mistMaterial : dropMaterial);
    ps.SetCastShadows(false);
    ps.SetReceiveShadows(false);
    ps.Play();
}

void GoreFX::SetupSparks() {
    // m_Sparks then stays empty, so whatever emits sparks has to check it first.
    if (!sparkMaterial) return;
    eng::GameObject& child = ResetChild("Sparks", GetTransform());
    eng::ParticleSystem& ps = child.AddComponent<eng::ParticleSystem>();
    m_Sparks = ps;
    ps.Stop(true);
    eng::ParticleSettings& s = ps.Settings();
    s.looping = false;
    s.space = eng::ParticleSpace::World;
    s.maxParticles = k_SparkCapacity;
    s.startSpeed = {0.0f, 0.0f};
    s.gravity = eng::Physics::Gravity() * k_SparkGravity;
    s.rateOverTime = 0.0f;
    s.drag = k_SparkDrag;
    s.colorOverLifetime = eng::Gradient();
    s.colorOverLifetime.AddColorKey(0.0f, {1.0f, 0.97f, 0.85f, 1.0f});
    s.colorOverLifetime.AddColorKey(0.3f, {1.0f, 0.72f, 0.25f, 1.0f});
    s.colorOverLifetime.AddColorKey(1.0f, {0.9f, 0.3f, 0.06f, 1.0f});
    s.colorOverLifetime.AddAlphaKey(0.0f, 1.0f);
    s.colorOverLifetime.AddAlphaKey(0.5f, 0.9f);
    s.colorOverLifetime.AddAlphaKey(1.0f, 0.0f);
    s.renderMode = eng::ParticleRenderMode::Stretched;
    s.velocityScale = k_SparkVelocityScale;
    s.lengthScale = k_SparkLengthScale;
    ps.SetMaterial(sparkMaterial);
    ps.SetCastShadows(false);
    ps.SetReceiveShadows(false);

    eng::ParticleCollider& collider = child.AddComponent<eng::ParticleCollider>();
    collider.system = ps;
    eng::ParticleCollisionSettings& c = collider.settings;
    c.layerMask = 1u << Layers::Default;
    // Unlike drops, sparks bounce and live on after a contact. They send no events, so they never
    // leave blood where they land.
    c.dampen = 0.35f;
    c.bounce = 0.45f;
    c.lifetimeLoss = 0.3f;
    c.quality = eng::ParticleCollisionQuality::Medium;
    c.radiusScale = 0.5f;
    c.sendEvents = false;
    collider.Bind();
    ps.Play();
}

void GoreFX::SetLightValues() {
    eng::Vec4 dir = k_FallbackLightDir;
    eng::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    if (const eng::Light* sun = eng::Light::Sun()) {
        // Forward is the way the light shines; the shaders get the opposite, the direction towards
        // the light.
        const eng::Vec3 f = -sun->GetTransform().Forward();
        dir = {f.x, f.y, f.z, 0.0f};
        const eng::Color linear = sun->GetColor().Linear();
        const float k = sun->Intensity();
        // Intensity is applied after the conversion to linear, where scaling a colour scales its
        // light. Without a sun the colour stays plain white.
        color = {linear.r * k, linear.g * k, linear.b * k, linear.a * k};
    }
    const eng::Color sky = eng::RenderSettings::Current().ambientSky;
    const eng::Color skyLinear = sky.Linear();
    eng::Shader::SetGlobalVector("_QMLightDir", dir);
    eng::Shader::SetGlobalVector("_QMLightColor", color);
    // The sky's alpha goes along unconverted.
    eng::Shader::SetGlobalVector("_QMSkyColor", {skyLinear.r, skyLinear.g, skyLinear.b, sky.a});
    eng::Shader::SetGlobalFloat("_QMTime", static_cast<float>(eng::Time::Now()));
}

void GoreFX::OnFrame() {
    const float dt = eng::Time::Delta();
    // Impacts may have pushed the budget below zero, so the refill pays that off before new drops
    // can mark anything. The upper limit keeps a quiet spell from saving up for an endless burst.
    m_PoolBudget = std::min(k_BudgetMax, m_PoolBudget + k_BudgetRefill * dt);
    eng::Shader::SetGlobalFloat("_QMTime", static_cast<float>(eng::Time::Now()));
    UpkeepPools(eng::Time::Now(), dt);
}

// Owner bookkeeping.

template <class T>
void GoreFX::Move(std::map<eng::Ref<eng::GameObject>, std::vector<T>>& map, eng::GameObject* from,
                  eng::GameObject* to) {
    // Looking up with find avoids creating an empty entry for an owner that has nothing to move.
    const auto found = map.find(eng::Ref<eng::GameObject>(from));
    if (found == map.end() || found->second.empty()) return;
    std::vector<T>& target = map[eng::Ref<eng::GameObject>(to)];
    // The map may have grown: look the source up again before taking its entries.
    std::vector<T>& source = map[eng::Ref<eng::GameObject>(from)];
    // Added behind the target's own entries. TrackStain removes from the front, so the target's
    // earlier stains go before those taken over.
    target.insert(target.end(), source.begin(), source.end());
    source.clear();
}

// Destroys everything listed for the owner but keeps its keys with empty lists, so the owner can
// go on bleeding. ForgetOwner drops the keys too.
void GoreFX::ClearOwner(eng::GameObject* owner) {
    GoreFX* hub = Instance();
    if (!hub || !owner) return;
    const eng::Ref<eng::GameObject> key(owner);
    if (auto found = hub->m_PiecesByOwner.find(key); found != hub->m_PiecesByOwner.end()) {
        for (const auto& piece : found->second) DestroyObject(piece);
        found->second.clear();
    }
    if (auto found = hub->m_StainsByOwner.find(key); found != hub->m_StainsByOwner.end()) {
        for (const auto& stain : found->second) DestroyObject(stain);
        found->second.clear();
    }
    if (auto found = hub->m_StreamsByOwner.find(key); found != hub->m_StreamsByOwner.end()) {
        for (const auto& stream : found->second) {
            // The list holds the stream components; it is the object carrying each one that has to
            // go.
            if (BloodStream* s = stream.Get()) DestroyObject(eng::Ref<eng::GameObject>(s->Object()));
        }
        found->second.clear();
    }
}

void GoreFX::TransferOwner(eng::GameObject* from, eng::GameObject* to) {
    GoreFX* hub = Instance();
    // Moving a list onto itself would append it to itself and then clear it, losing every entry,
    // hence the test for the same owner.
    if (!hub || !from || !to || from == to) return;
    Move(hub->m_PiecesByOwner, from, to);
    Move(hub->m_StainsByOwner, from, to);
    Move(hub->m_StreamsByOwner, from, to);
}

void GoreFX::ForgetOwner(eng::GameObject* owner) {
    GoreFX* hub = Instance();
    if (!hub || !owner) return;
    // Must run before the keys are erased: without the lists, the objects would stay in the scene
    // with nothing left to find them by.
    ClearOwner(owner);
    const eng::Ref<eng::GameObject> key(owner);
    hub->m_PiecesByOwner.erase(key);
    hub->m_StainsByOwner.erase(key);
    hub->m_StreamsByOwner.erase(key);
}

// Takes the decals in m_Pools, those on walls included, and the gibs. What is listed by owner,
// such as stains on a body, stays.
void GoreFX::ClearFloor() {
    GoreFX* hub = Instance();
    if (!hub) return;
    for (const BloodPool& q : hub->m_Pools) DestroyObject(q.t);
    hub->m_Pools.clear();
    for (const auto& gib : hub->m_Gibs) DestroyObject(gib);
    hub->m_Gibs.clear();
}

int GoreFX::PieceCount() {
    const GoreFX* hub = Instance();
    if (!hub) return 0;
    // The list can still hold references to destroyed pieces, so its size would be too high; only
    // living ones count.
    return static_cast<int>(std::count_if(hub->m_AllPieces.begin(), hub->m_AllPieces.end(), Alive));
}

int GoreFX::GibCount() {
    const GoreFX* hub = Instance();
    if (!hub) return 0;
    return static_cast<int>(std::count_if(hub->m_Gibs.begin(), hub->m_Gibs.end(), Alive));
}

int GoreFX::StreamCount(eng::GameObject* owner) {
    const GoreFX* hub = Instance();
    if (!hub || !owner) return 0;
    const auto found = hub->m_StreamsByOwner.find(eng::Ref<eng::GameObject>(owner));
    if (found == hub->m_StreamsByOwner.end()) return 0;
    int live = 0;
    for (const auto& stream : found->second) {
        const BloodStream* s = stream.Get();
        // A stream counts only while both the component and its object are staying, since either
        // can be on its way out.
        live += s && !s->IsDestroying() && !s->Object().IsDestroying() ? 1 : 0;
    }
    return live;
}

int GoreFX::StainCount(eng::GameObject* owner) {
    const GoreFX* hub = Instance();
    if (!hub || !owner) return 0;
    const auto found = hub->m_StainsByOwner.find(eng::Ref<eng::GameObject>(owner));
    if (found == hub->m_StainsByOwner.end()) return 0;
    return static_cast<int>(std::count_if(found->second.begin(), found->second.end(), Alive));
}

}  // namespace qm
