#include "game/body/cut/SkinSlice.h"

#include <algorithm>
#include <unordered_map>

#include "engine/math/Scalar.h"
#include "game/core/BodyTables.h"

namespace qm {

namespace {

constexpr float k_WeldScale = 4000.0f;  // per m: points a quarter millimetre apart stay apart
constexpr int k_MaxLoopSteps = 4096;    // a walk longer than this is cut off

eng::Vec3 Direction(const eng::Mat4& m, eng::Vec3 d) { return eng::Vec3(m * eng::Vec4(d, 0.0f)); }
eng::Vec3 Point(const eng::Mat4& m, eng::Vec3 p) { return eng::Vec3(m * eng::Vec4(p, 1.0f)); }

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

}  // namespace

bool CanCut(const SkinBodyView& body, const LimbCut& cut) {
    if (!cut.IsCut()) return false;
    return body.cfg != nullptr && static_cast<size_t>(cut.Bone()) < body.bindWorld.size();
}

CutFrame PlaneOf(const SkinBodyView& body, const LimbCut& cut) {
    CutFrame f;
    if (!CanCut(body, cut)) return f;
    const eng::Mat4& m = body.bindWorld[static_cast<size_t>(cut.Bone())];
    f.point = Point(m, eng::Vec3(0.0f, cut.T() * body.cfg->BoneLength(cut.Bone()), 0.0f));
    f.normal = eng::Normalized(Direction(m, cut.Normal()));
    f.axisPoint = Point(m, eng::Vec3(0.0f));
    f.axisDir = eng::Normalized(Direction(m, eng::k_Up));
    return f;
}

bool IsDistalBone(Bone bone, Bone cutBone) {
    const LimbChain chain = LimbChains::ChainOf(bone);
    if (chain == LimbChain::None || chain != LimbChains::ChainOf(cutBone)) return false;
    return LimbChains::Order(cutBone) < LimbChains::Order(bone);
}

void SlicePart(const SkinBodyView& body, const SkinArrays& in, const LimbCut& cut, bool keepDistal, SkinBuild& b,
               std::vector<SkinSegment>& segments) {
    const CutFrame f = PlaneOf(body, cut);
    const Bone cutBone = cut.Bone();
    const size_t count = in.pos.size();
    std::vector<float> side(count);
    std::vector<uint8_t> distal(count);
    for (size_t i = 0; i < count; ++i) {
        side[i] = eng::Dot(f.normal, in.pos[i] - f.point);
        const Bone d = i < in.dom.size() ? in.dom[i] : Bone::Pelvis;
        distal[i] = IsDistalBone(d, cutBone) || (d == cutBone && side[i] > 0.0f) ? 1 : 0;
    }
    SliceCore(in, side, distal, keepDistal, cutBone, b, segments);
}

void SliceCore(const SkinArrays& in, std::span<const float> side, std::span<const uint8_t> distal, bool keepDistal,
               Bone capBone, SkinBuild& b, std::vector<SkinSegment>& segments) {
    b.remap.assign(in.pos.size(), -1);
    // Most of the source survives a cut: one allocation per list instead of a chain of them.
    const size_t expected = in.pos.size() + in.pos.size() / 8;
    b.pos.reserve(expected);
    b.nrm.reserve(expected);
    b.uv.reserve(expected);
    b.bw.reserve(expected);
    b.dom.reserve(expected);
    const size_t lists = std::min(in.tris.size(), b.tris.size());
    for (size_t s = 0; s < lists; ++s) b.tris[s].reserve(in.tris[s].size() + in.tris[s].size() / 8);
    for (size_t s = 0; s < lists; ++s) {
        const std::vector<uint32_t>& t = in.tris[s];
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
            const int c[3] = {static_cast<int>(t[k]), static_cast<int>(t[k + 1]), static_cast<int>(t[k + 2])};
            int n = 0;
            bool agree = true;
            for (int j = 0; j < 3; ++j) {
                const bool far = distal[static_cast<size_t>(c[j])] != 0;
                n += far ? 1 : 0;
                agree = agree && far == (side[static_cast<size_t>(c[j])] > 0.0f);
            }
            if (n > 0 && n < 3 && agree) {
                ClipTriangle(in, c[0], c[1], c[2], side, keepDistal, capBone, static_cast<int>(s), b, segments);
                continue;
            }
            const bool proximal = n == 0 || (!agree && n < 2);
            if (proximal == keepDistal) continue;
            auto& out = b.tris[s];
            for (int j = 0; j < 3; ++j) out.push_back(static_cast<uint32_t>(b.Copy(in, c[j])));
        }
    }
}

void ClipTriangle(const SkinArrays& in, int i0, int i1, int i2, std::span<const float> side, bool keepPositive,
                  Bone bone, int sub, SkinBuild& b, std::vector<SkinSegment>& segments) {
    auto inside = [&](int v) {
        const float s = side[static_cast<size_t>(v)];
        return keepPositive ? s > 0.0f : s <= 0.0f;
    };
    int poly[4];
    int polyCount = 0;
    int cross[3];
    int crossCount = 0;
    const int edges[3][2] = {{i0, i1}, {i1, i2}, {i2, i0}};
    for (const auto& e : edges) {
        const int cur = e[0];
        const int next = e[1];
        if (inside(cur) && polyCount < 4) poly[polyCount++] = b.Copy(in, cur);
        if (inside(cur) == inside(next)) continue;
        const auto lo = static_cast<uint64_t>(static_cast<uint32_t>(std::min(cur, next)));
        const auto hi = static_cast<uint64_t>(static_cast<uint32_t>(std::max(cur, next)));
        const uint64_t key = (lo << 32) | hi;
        int made = 0;
        const auto found = b.edgeVerts.find(key);
        if (found != b.edgeVerts.end()) {
            made = found->second;
        } else {
            const auto c = static_cast<size_t>(cur);
            const auto n = static_cast<size_t>(next);
            const float sc = side[c];
            const float sn = side[n];
            const float t = std::clamp(sc / (sc - sn), 0.0f, 1.0f);
            const eng::Vec3 position = eng::LerpUnclamped(in.pos[c], in.pos[n], t);
            const eng::Vec3 nc = c < in.nrm.size() ? in.nrm[c] : eng::Vec3(0.0f);
            const eng::Vec3 nn = n < in.nrm.size() ? in.nrm[n] : eng::Vec3(0.0f);
            const eng::Vec2 uc = c < in.uv.size() ? in.uv[c] : eng::Vec2(0.0f);
            const eng::Vec2 un = n < in.uv.size() ? in.uv[n] : eng::Vec2(0.0f);
            made = b.Add(position, eng::Normalized(eng::LerpUnclamped(nc, nn, t)), uc + (un - uc) * t, bone);
            b.edgeVerts.emplace(key, made);
        }
        if (polyCount < 4) poly[polyCount++] = made;
        if (crossCount < 3) cross[crossCount++] = made;
    }
    auto& out = b.tris[static_cast<size_t>(sub)];
    for (int k = 1; k + 1 < polyCount; ++k) {
        out.push_back(static_cast<uint32_t>(poly[0]));
        out.push_back(static_cast<uint32_t>(poly[k]));
        out.push_back(static_cast<uint32_t>(poly[k + 1]));
    }
    if (crossCount == 2)
        segments.push_back({b.pos[static_cast<size_t>(cross[0])], b.pos[static_cast<size_t>(cross[1])]});
}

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
        if (keyA[i] == keyB[i]) {
            used[i] = 1;  // both ends weld to one point: no edge at all
            continue;
        }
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
