#pragma once
// The settings the whole physics shares (gravity, the layer matrix, the default solver iterations)
// and the world queries. The settings live for the process and may be made before any world
// exists; the queries ask the application's world and find nothing when there is none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace eng {

class Physics {
public:
    static constexpr int k_LayerCount = 32;

    static Vec3 Gravity() { return s_Gravity; }
    static void SetGravity(Vec3 gravity);

    // Layers collide unless told otherwise. A layer outside 0..31 is refused with a warning.
    static bool IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // The layers that `layer` collides with, as a mask (none for a layer outside 0..31).
    static uint32_t CollisionMask(int layer);
    // Counts every change of the matrix, so a world knows when its cached pairs are stale.
    static uint64_t MatrixVersion() { return s_MatrixVersion; }

    // The solver iterations a new body starts with (at least 1).
    static int DefaultSolverIterations() { return s_DefaultSolverIterations; }
    static void SetDefaultSolverIterations(int iterations);

    // Two colliders stop (or start again) colliding with each other, whatever either of them does
    // meanwhile: switching kinematic, changing shape or leaving and joining a body.
    static void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    static bool IsIgnoringCollision(const Collider& a, const Collider& b);
    // A collider that goes takes its ignored pairs with it; the collider tells this itself.
    static void ForgetCollider(const Collider& collider);
    // The ignored pairs remembered now, to show that they do not pile up.
    static size_t IgnoredPairCount();

    // The nearest hit along the ray within maxDistance. A direction of no length, a negative
    // distance or a value that is not a number is refused (counted) and finds nothing.
    static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                             int layerMask = k_AllLayers,
                                             QueryTriggers triggers = QueryTriggers::Collide);
    // The first collider that a sphere moving from origin along direction touches. A collider the
    // sphere already overlaps at the start is not reported.
    static std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                int layerMask = k_AllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);
    // The colliders that overlap the sphere (or capsule from a to b), each once, at most as many as
    // fit in `results`; the count found is returned.
    static int OverlapSphere(Vec3 center, float radius, std::span<Collider*> results, int layerMask = k_AllLayers,
                             QueryTriggers triggers = QueryTriggers::Collide);
    static int OverlapCapsule(Vec3 a, Vec3 b, float radius, std::span<Collider*> results, int layerMask = k_AllLayers,
                              QueryTriggers triggers = QueryTriggers::Collide);

    // The boxes of the objects within [lo, hi] that a query on these layers could strike, in
    // place of what `boxes` held; how many. For a caller about to ask many small queries there, so
    // that it can pass over the ones that meet none of them.
    static int BoxesWithin(Vec3 lo, Vec3 hi, std::vector<QueryBox>& boxes, int layerMask = k_AllLayers,
                           QueryTriggers triggers = QueryTriggers::Collide);

    // While one lives, the scene is brought into the world for the first query only: for a run of
    // queries between which nothing in the scene moves (a particle system sweeping each of its
    // particles), which would otherwise each walk every body and collider first.
    class QueryBatch {
    public:
        QueryBatch() { ++s_BatchDepth; }
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;
    };
    // True when a query must bring the scene into the world first; inside a batch, once.
    static bool NeedsSync();

    // Queries refused for bad input since start.
    static int64_t RefusedQueries() { return s_RefusedQueries; }
    static void CountRefusedQuery() { ++s_RefusedQueries; }

    // Back to the start-up settings. For tests (a registered process reset).
    static void Reset();

private:
    static inline Vec3 s_Gravity{0.0f, -9.81f, 0.0f};
    static inline uint32_t s_Ignored[k_LayerCount] = {};
    static inline uint64_t s_MatrixVersion = 0;
    static inline int s_DefaultSolverIterations = 6;
    static inline int64_t s_RefusedQueries = 0;
    static inline int s_BatchDepth = 0;
    static inline bool s_BatchSynced = false;
};

}  // namespace eng
