#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

constexpr int k_LowestSolverIterations = 1;

// Ignored pairs of colliders by id, lowest first, kept sorted. Ids are never reused, so a pair
// could outlive its colliders without harm to the physics, but a room that runs for hours makes a
// corpse's worth of pairs at every death: a collider takes its pairs with it when it goes. Never
// freed, so that a collider destroyed as the process ends still finds the list.
std::vector<std::pair<uint64_t, uint64_t>>& IgnoredPairs() {
    static auto* pairs = new std::vector<std::pair<uint64_t, uint64_t>>();
    return *pairs;
}

std::pair<uint64_t, uint64_t> Ordered(uint64_t a, uint64_t b) { return a < b ? std::pair(a, b) : std::pair(b, a); }

bool ValidLayer(int layer) { return layer >= 0 && layer < Physics::k_LayerCount; }

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&Physics::Reset);
    return true;
}();

}  // namespace

void Physics::SetGravity(Vec3 gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        LogWarning("Refused a gravity that is not a finite vector");
        return;
    }
    s_Gravity = gravity;
}

bool Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        LogWarning("Refused to change the collision of layers {} and {}: layers run from 0 to 31", a, b);
        return false;
    }
    const uint32_t bitA = 1u << a;
    const uint32_t bitB = 1u << b;
    const uint32_t before = s_Ignored[a] | s_Ignored[b];
    if (ignore) {
        s_Ignored[a] |= bitB;
        s_Ignored[b] |= bitA;
    } else {
        s_Ignored[a] &= ~bitB;
        s_Ignored[b] &= ~bitA;
    }
    if ((s_Ignored[a] | s_Ignored[b]) != before) ++s_MatrixVersion;
    return true;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return (s_Ignored[a] & (1u << b)) != 0;
}

uint32_t Physics::CollisionMask(int layer) { return ValidLayer(layer) ? ~s_Ignored[layer] : 0u; }

void Physics::SetDefaultSolverIterations(int iterations) {
    s_DefaultSolverIterations = std::max(k_LowestSolverIterations, iterations);
}

void Physics::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
    auto& pairs = IgnoredPairs();
    const auto key = Ordered(a.HandleId(), b.HandleId());
    const auto at = std::lower_bound(pairs.begin(), pairs.end(), key);
    const bool present = at != pairs.end() && *at == key;
    if (ignore && !present) pairs.insert(at, key);
    if (!ignore && present) pairs.erase(at);
    if (ignore) a.m_Paired = b.m_Paired = true;
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->SetIgnored(a, b, ignore);
}

void Physics::ForgetCollider(const Collider& collider) {
    if (!collider.m_Paired) return;
    const uint64_t id = collider.HandleId();
    std::erase_if(IgnoredPairs(),
                  [id](const std::pair<uint64_t, uint64_t>& pair) { return pair.first == id || pair.second == id; });
}

size_t Physics::IgnoredPairCount() { return IgnoredPairs().size(); }

bool Physics::IsIgnoringCollision(const Collider& a, const Collider& b) {
    const auto& pairs = IgnoredPairs();
    if (pairs.empty()) return false;
    return std::binary_search(pairs.begin(), pairs.end(), Ordered(a.HandleId(), b.HandleId()));
}

void Physics::Reset() {
    s_Gravity = Vec3(0.0f, -9.81f, 0.0f);
    std::fill(std::begin(s_Ignored), std::end(s_Ignored), 0u);
    ++s_MatrixVersion;
    s_DefaultSolverIterations = 6;
    s_RefusedQueries = 0;
    IgnoredPairs().clear();
}

}  // namespace eng
