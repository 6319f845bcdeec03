#include "game/body/cut/SkinSlice.h"

#include <algorithm>
#include <unordered_map>

#include "engine/math/Scalar.h"
#include "game/core/BodyTables.h"

namespace qm {

namespace {

eng::Vec3 Direction(const eng::Mat4& m, eng::Vec3 d) { return eng::Vec3(m * eng::Vec4(d, 0.0f)); }
eng::Vec3 Point(const eng::Mat4& m, eng::Vec3 p) { return eng::Vec3(m * eng::Vec4(p, 1.0f)); }

// Where the plane crosses an edge: the fraction along it from its end at or behind the plane,
// whichever way round a triangle walks the edge, so that the two triangles on an edge, and two parts
// meeting at a seam, find the very same point.
struct EdgeCrossing {
    size_t from = 0;
    size_t to = 0;
    float t = 0.0f;
};

EdgeCrossing CrossingOf(std::span<const float> side, int a, int b) {
    const auto ia = static_cast<size_t>(a);
    const auto ib = static_cast<size_t>(b);
    EdgeCrossing c;
    c.from = side[ia] <= 0.0f ? ia : ib;
    c.to = c.from == ia ? ib : ia;
    c.t = std::clamp(side[c.from] / (side[c.from] - side[c.to]), 0.0f, 1.0f);
    return c;
}

eng::Vec3 CrossingPoint(const SkinArrays& in, const EdgeCrossing& c) {
    return eng::LerpUnclamped(in.pos[c.from], in.pos[c.to], c.t);
}

// The vertex where the plane crosses the edge (cur, next), made once per edge and shared by the
// triangles on both sides of it. It hangs on `bone`.
int CrossingVertex(const SkinArrays& in, int cur, int next, std::span<const float> side, Bone bone, SkinBuild& b) {
    const auto lo = static_cast<uint64_t>(static_cast<uint32_t>(std::min(cur, next)));
    const auto hi = static_cast<uint64_t>(static_cast<uint32_t>(std::max(cur, next)));
    const uint64_t key = (lo << 32) | hi;
    const auto found = b.edgeVerts.find(key);
    if (found != b.edgeVerts.end()) return found->second;
    const EdgeCrossing x = CrossingOf(side, cur, next);
    const size_t c = x.from;
    const size_t n = x.to;
    const eng::Vec3 nc = c < in.nrm.size() ? in.nrm[c] : eng::Vec3(0.0f);
    const eng::Vec3 nn = n < in.nrm.size() ? in.nrm[n] : eng::Vec3(0.0f);
    const eng::Vec2 uc = c < in.uv.size() ? in.uv[c] : eng::Vec2(0.0f);
    const eng::Vec2 un = n < in.uv.size() ? in.uv[n] : eng::Vec2(0.0f);
    const int made =
        b.Add(CrossingPoint(in, x), eng::Normalized(eng::LerpUnclamped(nc, nn, x.t)), uc + (un - uc) * x.t, bone);
    b.edgeVerts.emplace(key, made);
    return made;
}

void Fan(std::span<const int> poly, std::vector<uint32_t>& out) {
    for (size_t k = 1; k + 1 < poly.size(); ++k) {
        out.push_back(static_cast<uint32_t>(poly[0]));
        out.push_back(static_cast<uint32_t>(poly[k]));
        out.push_back(static_cast<uint32_t>(poly[k + 1]));
    }
}

// Fans the part of one triangle on one side of the plane into list `sub`, keeping its winding. The
// vertices where the plane crosses its edges are put in `cross`; returns how many.
int ClipPart(const SkinArrays& in, const int (&c)[3], std::span<const float> side, bool keepPositive, Bone bone,
             int sub, SkinBuild& b, int (&cross)[3]) {
    auto inside = [&](int v) {
        const float s = side[static_cast<size_t>(v)];
        return keepPositive ? s > 0.0f : s <= 0.0f;
    };
    int poly[4];
    int polyCount = 0;
    int crossCount = 0;
    for (int e = 0; e < 3; ++e) {
        const int cur = c[e];
        const int next = c[(e + 1) % 3];
        if (inside(cur) && polyCount < 4) poly[polyCount++] = b.Copy(in, cur);
        if (inside(cur) == inside(next)) continue;
        const int made = CrossingVertex(in, cur, next, side, bone, b);
        if (polyCount < 4) poly[polyCount++] = made;
        if (crossCount < 3) cross[crossCount++] = made;
    }
    Fan(std::span(poly, static_cast<size_t>(polyCount)), b.tris[static_cast<size_t>(sub)]);
    return crossCount;
}

// The parts of an edge a triangle holds: the part on the kept side of the plane, the part beyond.
constexpr int k_KeptPart = 1;
constexpr int k_FarPart = 2;

// How the slice sorts the corners of a mesh.
struct Sides {
    std::span<const float> side;
    std::span<const uint8_t> distal;
    bool keepDistal = false;

    bool Kept(size_t v) const { return keepDistal ? side[v] > 0.0f : side[v] <= 0.0f; }
    bool Contrary(size_t v) const { return (distal[v] != 0) != (side[v] > 0.0f); }
    bool Crosses(size_t u, size_t v) const { return Kept(u) != Kept(v); }

    // The parts of edge (u, v) that a triangle gone whole to one side, kept or dropped, leaves open
    // (an edge the plane does not cross has only the one part). The edge is weighed against what an
    // ordinary triangle beyond it would hold: the part on the kept side when both corners agree with
    // the plane; when one does not and both belong to the same side of the cut, all of it or
    // nothing, as a triangle of such corners goes whole. A neighbour that holds just that leaves the
    // difference open; where both triangles on an edge differ from it alike, both report the same
    // piece and `Loops` lets the two cancel.
    int OpenParts(bool kept, size_t u, size_t v) const {
        int usual = k_KeptPart;
        if ((Contrary(u) || Contrary(v)) && distal[u] == distal[v])
            usual = (distal[u] != 0) == keepDistal ? k_KeptPart | k_FarPart : 0;
        const int parts = Crosses(u, v) ? k_KeptPart | k_FarPart : Kept(u) ? k_KeptPart : k_FarPart;
        return ((kept ? k_KeptPart | k_FarPart : 0) ^ usual) & parts;
    }
};

// A triangle that went whole to one side although one of its corners disagrees with the plane, and
// the parts of its edges (c[e], c[e + 1]) it leaves open.
struct WholeTriangle {
    int c[3] = {0, 0, 0};
    bool kept = false;
    int open[3] = {0, 0, 0};

    WholeTriangle(const int (&corners)[3], bool keptWhole, const Sides& sides) : kept(keptWhole) {
        for (int e = 0; e < 3; ++e) c[e] = corners[e];
        for (int e = 0; e < 3; ++e)
            open[e] = sides.OpenParts(kept, static_cast<size_t>(c[e]), static_cast<size_t>(c[(e + 1) % 3]));
    }
    bool LeavesOpen() const { return (open[0] | open[1] | open[2]) != 0; }
};

// Keeps a triangle whole. Where its skin is left open on an edge the plane crosses, that edge takes
// the crossing vertex, which its clipped neighbour or the cap's rim ends at: the stump has no
// T-junction there.
void KeepWhole(const SkinArrays& in, const WholeTriangle& w, const Sides& sides, Bone bone, int sub, SkinBuild& b) {
    const int(&c)[3] = w.c;
    bool split[3];
    int splits = 0;
    for (int e = 0; e < 3; ++e) {
        split[e] = w.open[e] != 0 && sides.Crosses(static_cast<size_t>(c[e]), static_cast<size_t>(c[(e + 1) % 3]));
        splits += split[e] ? 1 : 0;
    }
    if (splits == 2) {
        // In the two parts on either side of the plane.
        int cross[3];
        ClipPart(in, c, sides.side, true, bone, sub, b, cross);
        ClipPart(in, c, sides.side, false, bone, sub, b, cross);
        return;
    }
    int poly[4];
    size_t count = 0;
    int first = 0;  // a fan from the corner facing the split edge has no sliver
    for (int e = 0; e < 3; ++e) {
        if (split[(e + 1) % 3]) first = e;
    }
    for (int k = 0; k < 3; ++k) {
        const int e = (first + k) % 3;
        poly[count++] = b.Copy(in, c[e]);
        if (split[e]) poly[count++] = CrossingVertex(in, c[e], c[(e + 1) % 3], sides.side, bone, b);
    }
    Fan(std::span(poly, count), b.tris[static_cast<size_t>(sub)]);
}

// The skin that triangles gone whole to one side leave open along their edges, beside the plane.
void OpenBeside(const SkinArrays& in, const Sides& sides, std::span<const WholeTriangle> whole,
                std::vector<SkinSegment>& segments) {
    for (const WholeTriangle& w : whole) {
        for (int e = 0; e < 3; ++e) {
            const int a = w.c[e];
            const int b = w.c[(e + 1) % 3];
            const auto u = static_cast<size_t>(a);
            const auto v = static_cast<size_t>(b);
            const int open = w.open[e];
            if (open == 0) continue;
            if (!sides.Crosses(u, v)) {
                segments.push_back({in.pos[u], in.pos[v], true});
                continue;
            }
            const eng::Vec3 x = CrossingPoint(in, CrossingOf(sides.side, a, b));
            const size_t keptEnd = sides.Kept(u) ? u : v;
            const size_t farEnd = keptEnd == u ? v : u;
            if ((open & k_KeptPart) != 0) segments.push_back({in.pos[keptEnd], x, true});
            if ((open & k_FarPart) != 0) segments.push_back({x, in.pos[farEnd], true});
        }
    }
}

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
    const Sides sides{side, distal, keepDistal};
    std::vector<WholeTriangle> whole;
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
            if (!agree) {
                const WholeTriangle w(c, proximal != keepDistal, sides);
                if (w.LeavesOpen()) {
                    whole.push_back(w);
                    if (w.kept) KeepWhole(in, w, sides, capBone, static_cast<int>(s), b);
                    continue;
                }
            }
            if (proximal == keepDistal) continue;
            auto& out = b.tris[s];
            for (int j = 0; j < 3; ++j) out.push_back(static_cast<uint32_t>(b.Copy(in, c[j])));
        }
    }
    OpenBeside(in, sides, whole, segments);
}

void ClipTriangle(const SkinArrays& in, int i0, int i1, int i2, std::span<const float> side, bool keepPositive,
                  Bone bone, int sub, SkinBuild& b, std::vector<SkinSegment>& segments) {
    const int c[3] = {i0, i1, i2};
    int cross[3];
    if (ClipPart(in, c, side, keepPositive, bone, sub, b, cross) == 2)
        segments.push_back({b.pos[static_cast<size_t>(cross[0])], b.pos[static_cast<size_t>(cross[1])]});
}

}  // namespace qm
