// Welding the segments of a cut into loops of points for the stump caps.

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "engine/math/Scalar.h"
#include "game/body/cut/SkinSlice.h"

namespace qm {

namespace {

constexpr float k_WeldScale = 4000.0f;  // per m: points a quarter millimetre apart stay apart
constexpr int k_MaxLoopSteps = 4096;    // a walk longer than this is cut off

// A welded point is identified by its three rounded coordinates, never by a hash of them: mirrored
// points (x, y) and (-x, -y) and the like must stay apart.
struct WeldKey {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const WeldKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct WeldKeyHash {
    size_t operator()(const WeldKey& k) const {
        uint64_t h = static_cast<uint32_t>(k.x);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.z);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

int32_t WeldCoord(float v) { return eng::RoundHalfEvenToInt(static_cast<double>(v) * k_WeldScale); }
WeldKey KeyOf(eng::Vec3 p) { return {WeldCoord(p.x), WeldCoord(p.y), WeldCoord(p.z)}; }

bool KeyLess(const WeldKey& a, const WeldKey& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }

// Open skin beside the plane reported from both sides of one edge is no open skin: such twins are
// flagged as used, in pairs, before the loops are walked.
void CancelTwins(std::span<const SkinSegment> segments, std::span<const WeldKey> keyA, std::span<const WeldKey> keyB,
                 std::vector<uint8_t>& used) {
    struct Beside {
        WeldKey lo;
        WeldKey hi;
        size_t index;
    };
    std::vector<Beside> beside;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i].beside || used[i] != 0) continue;
        const bool swap = KeyLess(keyB[i], keyA[i]);
        beside.push_back({swap ? keyB[i] : keyA[i], swap ? keyA[i] : keyB[i], i});
    }
    if (beside.size() < 2) return;
    std::sort(beside.begin(), beside.end(), [](const Beside& a, const Beside& b) {
        if (!(a.lo == b.lo)) return KeyLess(a.lo, b.lo);
        if (!(a.hi == b.hi)) return KeyLess(a.hi, b.hi);
        return a.index < b.index;
    });
    for (size_t k = 0; k + 1 < beside.size(); ++k) {
        if (!(beside[k].lo == beside[k + 1].lo) || !(beside[k].hi == beside[k + 1].hi)) continue;
        used[beside[k].index] = 1;
        used[beside[k + 1].index] = 1;
        ++k;
    }
}

}  // namespace

std::vector<std::vector<eng::Vec3>> Loops(std::span<const SkinSegment> segments) {
    std::unordered_map<WeldKey, eng::Vec3, WeldKeyHash> point;
    std::unordered_map<WeldKey, std::vector<int>, WeldKeyHash> at;
    std::vector<WeldKey> keyA(segments.size());
    std::vector<WeldKey> keyB(segments.size());
    std::vector<uint8_t> used(segments.size(), 0);
    point.reserve(segments.size() * 2);
    at.reserve(segments.size() * 2);
    for (size_t i = 0; i < segments.size(); ++i) {
        keyA[i] = KeyOf(segments[i].a);
        keyB[i] = KeyOf(segments[i].b);
        if (keyA[i] == keyB[i]) used[i] = 1;  // both ends weld to one point: no edge at all
    }
    CancelTwins(segments, keyA, keyB, used);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (used[i] != 0) continue;
        point[keyA[i]] = segments[i].a;
        point[keyB[i]] = segments[i].b;
        at[keyA[i]].push_back(static_cast<int>(i));
        at[keyB[i]].push_back(static_cast<int>(i));
    }
    std::vector<std::vector<eng::Vec3>> loops;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (used[i] != 0) continue;
        std::vector<eng::Vec3> loop{segments[i].a};
        const WeldKey start = keyA[i];
        WeldKey cur = keyB[i];
        used[i] = 1;
        for (int step = 0; step < k_MaxLoopSteps && !(cur == start); ++step) {
            loop.push_back(point[cur]);
            int nextSeg = -1;
            for (const int s : at[cur]) {
                if (used[static_cast<size_t>(s)] == 0) {
                    nextSeg = s;
                    break;
                }
            }
            if (nextSeg < 0) break;  // an open chain
            const auto ns = static_cast<size_t>(nextSeg);
            used[ns] = 1;
            cur = keyA[ns] == cur ? keyB[ns] : keyA[ns];
        }
        if (loop.size() > 2) loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace qm
