#pragma once
// The scene's single gore effects hub on a client. Every view-side producer of blood calls its
// static operations: particle blood (drops, spurts, gouts, mist, flesh chunks), sparks, wound
// streams, physical severed pieces, gibs and tissue chunks, floor and body blood decals, and the
// bookkeeping that ties all of them to the body that made them, so that they can be cleared with
// it or handed to its corpse. Every static operation is harmless without a hub (a dedicated
// server has none): it does nothing or answers none, zero or false.
//
// Sources: GoreFX.cpp (creation, particle systems, global light values, the frame, owner
// bookkeeping), GoreFXEmit.cpp (drops, spurts, gouts, mist, chunks, sparks), GoreFXStreams.cpp
// (streams, staunching, launched pieces), GoreGibs.cpp (gibs, tissue chunks, gib impacts),
// GoreDecals.cpp (decals, particle impacts, splashes, smears, footprints, pools, stains).

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/particles/ParticleCollider.h"
#include "engine/render/Color.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/body/tissue/Tissue.h"
#include "game/config/GoreConfig.h"
#include "game/core/Enums.h"
#include "game/gore/GibTypes.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class Transform;
struct PhysicsMaterial;
}  // namespace eng

namespace qm {

class AvatarView;
class BloodStream;

// Decal shapes and their cells of the 4 x 4 blood atlas.
enum class BloodShape : int32_t { Pool = 0, Splat = 1, Streak = 2, Spray = 3, Drip = 4 };
inline constexpr int k_BloodShapeCount = 5;

struct BloodShapeCells {
    int first = 0;       // first atlas cell, row by row from the top left
    int cells = 1;       // cells of this shape
    float scale = 1.0f;  // share of a cell the shape fills
};

// One decal laid by the hub.
struct BloodPool {
    eng::Ref<eng::GameObject> t;  // none once destroyed
    eng::Ref<eng::MeshRenderer> r;
    double born = 0.0;      // game time laid or last fed; a death pool counts from its spread's end
    float size = 0.0f;      // current quad scale
    float target = 0.0f;    // quad scale that size grows toward
    float stretch = 1.0f;   // length over width
    float alpha = 1.0f;     // share of the blood colour's alpha it was laid with; it fades from there
    eng::Vec4 cell{0.0f};   // atlas offset u, v, cell size, a random value
    eng::Vec4 life{0.0f};   // time laid, growth time, drying delay, drying duration (s)
    eng::Vec4 print{0.0f};  // footprint, side, strength, a random value
    bool round = false;     // a pool others may merge into
};

class GoreFX final : public eng::Component {
public:
    static constexpr int k_DropCapacity = 4000;
    static constexpr int k_MistCapacity = 1500;
    static constexpr int k_SparkCapacity = 600;
    static constexpr int k_EventCapacity = 64;
    static constexpr float k_BudgetRefill = 60.0f;  // decals per second particle impacts may lay
    static constexpr float k_BudgetMax = 40.0f;
    static constexpr float k_LiftStep = 0.00007f;   // m between successive decals
    static constexpr float k_LiftPeriod = 0.0015f;  // m
    static constexpr int k_MobilePoolCap = 250;
    static constexpr float k_DirEpsilon = 1e-6f;  // squared length below which a direction is up
    static const std::array<BloodShapeCells, k_BloodShapeCount> s_Shapes;

    // Set in the scene.
    std::shared_ptr<eng::Material> dropMaterial;
    std::shared_ptr<eng::Material> mistMaterial;  // the drop material when unset
    std::shared_ptr<eng::Material> decalMaterial;
    std::shared_ptr<eng::Material> woundMaterial;
    std::vector<GibDef> gibs;
    std::shared_ptr<eng::PhysicsMaterial> gibPhysics;
    std::shared_ptr<eng::Material> tissueMaterial;
    std::shared_ptr<eng::Material> gutMaterial;
    std::shared_ptr<eng::Material> sparkMaterial;  // no sparks at all when unset

    // True at program start; the menus' and the overlay's gore switches flip it.
    static inline bool LocalGoreEnabled = true;

    static GoreFX* Instance() { return s_Instance.Get(); }
    static bool On();
    static const GoreConfig* Config();
    static std::shared_ptr<eng::Material> WoundMaterial();
    static std::shared_ptr<eng::Material> TissueMaterial();
    static std::shared_ptr<eng::Material> GutMaterial();
    static bool Mobile();

    // Particle blood (GoreFXEmit.cpp). Positions and directions in world space.
    static void Drop(eng::Vec3 pos, eng::Vec3 velocity, float size, float life, eng::Color color);
    static void Drop(eng::Vec3 pos, eng::Vec3 velocity, float size, float life);
    static void Spurt(eng::Vec3 pos, eng::Vec3 dir, float damage, float speed = 2.5f);
    static void Gout(eng::Vec3 pos, eng::Vec3 dir, float amount);
    static void Mist(eng::Vec3 pos, eng::Vec3 dir, float amount);
    static void Chunks(eng::Vec3 pos, eng::Vec3 dir, int count);
    static void Sparks(eng::Vec3 pos, eng::Vec3 dir, float intensity, eng::Vec3 inherit = eng::Vec3(0.0f));
    // Counts the emitters aim for, before mobile scaling is applied by the caller's platform.
    static int SpurtCount(const GoreConfig& cfg, float damage, bool mobile);
    static int GoutCount(const GoreConfig& cfg, float amount, bool mobile);
    static int MistCount(const GoreConfig& cfg, float amount, bool mobile);
    static int SparkCount(const GoreConfig& cfg, float intensity);

    // Streams and pieces (GoreFXStreams.cpp).
    static BloodStream* Stream(eng::GameObject* owner, eng::Transform* parent, eng::Vec3 worldPos, eng::Vec3 worldDir,
                               float rate, float halfLife, float speed = 0.6f, bool pulse = false,
                               BleedKind kind = BleedKind::Capillary, AvatarView* source = nullptr);
    static void Staunch(eng::GameObject* owner, eng::Vec3 point, float radius);
    static eng::Rigidbody* LaunchPiece(eng::GameObject* owner, eng::GameObject& piece, eng::Vec3 velocity,
                                       eng::Vec3 angular, float mass, eng::Vec3 cutPoint, eng::Vec3 cutNormal,
                                       bool head, bool hanging = false);

    // Owner bookkeeping (GoreFX.cpp).
    static void ClearOwner(eng::GameObject* owner);
    static void TransferOwner(eng::GameObject* from, eng::GameObject* to);
    static void ForgetOwner(eng::GameObject* owner);
    static void ClearFloor();

    // Gibs (GoreGibs.cpp).
    static void Gibs(eng::GameObject* owner, eng::Vec3 pos, eng::Vec3 dir, eng::Vec3 inherit, const GibMix& mix,
                     eng::Color skin, float speed = 1.0f);
    static void TissueChunks(eng::GameObject* owner, eng::Vec3 pos, eng::Vec3 dir, eng::Vec3 inherit, TissueCell cell,
                             int count, float size, float speed = 1.0f);
    static void GibImpact(eng::Vec3 point, eng::Vec3 normal, eng::Vec3 relativeVelocity, float speed, bool mark);
    int PickGib(GibKind kind);
    eng::GameObject* SpawnGib(eng::GameObject* owner, const GibDef& d, eng::Vec3 pos, eng::Vec3 dir, eng::Vec3 inherit,
                              eng::Color skin, float speed, float scale = 0.0f);

    // Decals (GoreDecals.cpp).
    static void Splash(eng::Vec3 from, float size);
    static void Smear(eng::Vec3 above, eng::Vec3 dir, float width);
    static void Footprint(eng::Vec3 point, eng::Vec3 normal, eng::Vec3 forward, bool left, float strength);
    static void DeathPool(eng::GameObject* owner, eng::Transform& pelvis, float scale);
    static float BloodAt(eng::Vec3 point, float radius);
    static void Stain(eng::GameObject* owner, eng::Transform* bone, eng::Vec3 pos, eng::Vec3 normal, float size);
    static void TrackStain(eng::GameObject* owner, eng::GameObject* stain);
    BloodPool Decal(eng::Transform* parent, eng::Vec3 pos, eng::Vec3 normal, float size, float alpha,
                    BloodShape shape = BloodShape::Pool, std::optional<eng::Vec3> tangent = std::nullopt,
                    float stretch = 1.0f, float growTime = 0.0f);
    void ApplyPool(const BloodPool& q, eng::Color c);
    void TrimPools();
    void AddSplat(eng::Vec3 p, eng::Vec3 normal, eng::Vec3 tangential, float speed);
    void AddPool(eng::Vec3 p, eng::Vec3 normal);
    void AddDrip(eng::Vec3 p, eng::Vec3 normal);
    // The drop system's impacts of one frame, in order, while the budget lasts.
    void HandleImpacts(std::span<const eng::ParticleCollisionEvent> events);
    const std::vector<BloodPool>& Pools() const { return m_Pools; }
    float PoolBudget() const { return m_PoolBudget; }

    // Read by tests and the limits.
    static int PieceCount();
    static int GibCount();
    static int StreamCount(eng::GameObject* owner);
    static int StainCount(eng::GameObject* owner);

protected:
    // A dedicated server destroys the hub; anywhere else it publishes itself, sets up its particle
    // systems and the light values of the gore shaders.
    void OnCreate() override;
    // Refills the decal budget, moves the shaders' clock on and looks after the floor decals.
    void OnFrame() override;
    void OnDestroy() override;

private:
    void MakeQuad();
    std::vector<eng::Ref<BloodStream>>& Streams(eng::GameObject* owner);
    template <class T>
    static void Move(std::map<eng::Ref<eng::GameObject>, std::vector<T>>& map, eng::GameObject* from,
                     eng::GameObject* to);
    void UpkeepPools(double now, float dt);
    void SetupDrops();
    void SetupMist();
    void SetupSparks();
    void SetLightValues();

    static inline eng::Ref<GoreFX> s_Instance{};

    GoreConfig m_Cfg;
    eng::Ref<eng::ParticleSystem> m_PS;
    eng::Ref<eng::ParticleSystem> m_Mist;
    eng::Ref<eng::ParticleSystem> m_Sparks;
    eng::Ref<eng::ParticleCollider> m_Collider;  // the drop system's
    eng::Subscription m_Impacts;                 // its reports of struck objects
    std::vector<eng::ParticleCollisionEvent> m_Events;
    std::shared_ptr<eng::Mesh> m_Quad;  // "BloodQuad"
    std::vector<BloodPool> m_Pools;     // floor decals, oldest first
    std::map<eng::Ref<eng::GameObject>, std::vector<eng::Ref<eng::GameObject>>> m_PiecesByOwner;
    std::map<eng::Ref<eng::GameObject>, std::vector<eng::Ref<eng::GameObject>>> m_StainsByOwner;
    std::map<eng::Ref<eng::GameObject>, std::vector<eng::Ref<BloodStream>>> m_StreamsByOwner;
    std::vector<eng::Ref<eng::GameObject>> m_AllPieces;
    std::vector<eng::Ref<eng::GameObject>> m_Gibs;
    float m_PoolBudget = 0.0f;
    eng::MaterialPropertyBlock m_Block;
    std::vector<std::shared_ptr<eng::Material>> m_TissueMats;
    float m_Lift = 0.0f;  // m
};

}  // namespace qm
