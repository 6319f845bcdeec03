/*
 * Cuts 12-sided openings into a skin build and makes thin patch meshes that lie on the skin.
 * MakeSkinHole snaps a wound to the nearest skin vertex, and CutHole then clips the skin triangles
 * against the outline of that hole, handing the outline edges it creates to Rim. Mix and AddLike
 * append the new vertices, growing the vertex arrays of the build in step. AddLining lines just
 * the skin triangles present when it is called: after CutHole the lining lacks the hole too, while
 * a lining made earlier is carried over uncut. SurfacePatchMesh needs no build and reads the
 * decoded parts directly.
 */
#include "game/body/cut/SkinOpening.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "game/body/cut/StumpCap.h"

namespace qm {

namespace {

constexpr float k_CandidateReach = 0.004f;  // m beyond the outline a triangle may start
constexpr float k_CandidateDepth = 0.04f;   // m off the skin plane a triangle may lie
constexpr float k_CandidateFacing = 0.6f;   // the summed corner normals must face the opening this much
constexpr float k_RimTextureScale = 14.0f;  // texture units per m along the opening
constexpr float k_PatchLift = 0.0015f;      // m a wound patch floats above the skin

// Removes from a its component along n, leaving a direction in the plane of the skin. When a is
// nearly parallel to n, almost nothing is left to normalise, so a cross product with up replaces
// it, and one with right when n is itself vertical.
eng::Vec3 AlongIn(eng::Vec3 n, eng::Vec3 a) {
    eng::Vec3 along = a - n * eng::Dot(n, a);
    if (eng::LengthSquared(along) < 1e-8f) along = eng::Cross(n, eng::k_Up);
    if (eng::LengthSquared(along) < 1e-8f) along = eng::Cross(n, eng::k_Right);
    return eng::Normalized(along);
}

// The decoded vertex nearest a bind-space point over every part; the first found wins a tie.
struct NearestVertex {
    const SkinPart* part = nullptr;
    size_t index = 0;
    float distanceSquared = std::numeric_limits<float>::infinity();

    // Reads through part, so check it for null first. A part with fewer normals than positions
    // gives a zero vector here.
    eng::Vec3 Normal() const { return index < part->nrm.size() ? part->nrm[index] : eng::Vec3(0.0f); }
};

// A linear scan over every vertex. With no vertices the part stays null and the distance infinite,
// which callers must test. The result points into body.parts and holds only while those parts stay
// in place.
NearestVertex NearestSkinVertex(const SkinBodyView& body, eng::Vec3 bindPoint) {
    NearestVertex best;
    for (const SkinPart& p : body.parts) {
        for (size_t i = 0; i < p.pos.size(); ++i) {
            const float d2 = eng::LengthSquared(p.pos[i] - bindPoint);
            if (d2 < best.distanceSquared) best = {&p, i, d2};
        }
    }
    return best;
}

// The hole outline as half-planes in (along, across) coordinates: e is the outward unit normal of
// an edge and d its offset, so e·p - d is positive outside that edge and negative at the centre.
struct Outline {
    eng::Vec2 e[SkinOpening::k_OutlineCorners];
    float d[SkinOpening::k_OutlineCorners];
};

Outline OutlineOf(const SkinHole& h) {
    Outline o;
    eng::Vec2 corner[SkinOpening::k_OutlineCorners];
    for (int k = 0; k < SkinOpening::k_OutlineCorners; ++k) {
        const float a = 2.0f * eng::k_Pi * static_cast<float>(k) / SkinOpening::k_OutlineCorners;
        corner[k] = {std::cos(a) * h.halfLength, std::sin(a) * h.halfWidth};
    }
    for (int k = 0; k < SkinOpening::k_OutlineCorners; ++k) {
        const eng::Vec2 p = corner[k];
        const eng::Vec2 q = corner[(k + 1) % SkinOpening::k_OutlineCorners];
        const eng::Vec2 dir = q - p;
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        // The corners run counter-clockwise, so turning the edge direction clockwise points
        // outward. With half sizes 0.02 and 0.01, edge 0 gets about (0.88, 0.47) and offset
        // 0.0176. An edge of no length gets a zero normal and offset, so every point counts as
        // inside it and it cuts nothing.
        o.e[k] = len > 0.0f ? eng::Vec2(dir.y / len, -dir.x / len) : eng::Vec2(0.0f);
        o.d[k] = o.e[k].x * p.x + o.e[k].y * p.y;
    }
    return o;
}

}  // namespace

// Clips each candidate triangle against the outline edges in turn. The piece outside an edge is
// final skin and is fanned out at once, while the rest goes on to the next edge. What is still
// inside after all 12 edges is the hole and is not written.
SkinBuild SkinOpening::CutHole(const SkinBuild& src, const SkinHole& h, int subs) {
    SkinBuild b(subs);
    const SkinArrays in = src.Arrays();
    const eng::Vec3 across = eng::Normalized(eng::Cross(h.normal, h.along));
    const Outline outline = OutlineOf(h);
    const float reach = std::max(h.halfLength, h.halfWidth) + k_CandidateReach;
    // Takes a vertex index and reads b.pos afresh each time, because Mix can reallocate the array
    // between calls.
    auto coords = [&](int v) {
        const eng::Vec3 d = b.pos[static_cast<size_t>(v)] - h.center;
        return eng::Vec2(eng::Dot(h.along, d), eng::Dot(across, d));
    };
    for (size_t s = 0; s < src.tris.size() && s < b.tris.size(); ++s) {
        const std::vector<uint32_t>& t = src.tris[s];
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
            const int c[3] = {static_cast<int>(t[k]), static_cast<int>(t[k + 1]), static_cast<int>(t[k + 2])};
            bool candidate = static_cast<int>(s) < subs;
            if (candidate) {
                const eng::Vec3 g = (in.pos[t[k]] + in.pos[t[k + 1]] + in.pos[t[k + 2]]) / 3.0f;
                float r = 0.0f;
                for (const int v : c) r = std::max(r, eng::Length(in.pos[static_cast<size_t>(v)] - g));
                const eng::Vec3 ns = in.nrm[t[k]] + in.nrm[t[k + 1]] + in.nrm[t[k + 2]];
                // A cheap test before clipping: the sphere around the centroid must come near the
                // outline and the skin plane, and the triangle must face the opening, which spares
                // the far side of a thin limb. With unit corner normals, a sum above 0.6 means an
                // average above 0.2, within about 78 degrees of the opening's normal.
                candidate = eng::Length(g - h.center) < reach + r &&
                            std::fabs(eng::Dot(h.normal, g - h.center)) < r + k_CandidateDepth &&
                            eng::Dot(h.normal, ns) > k_CandidateFacing;
            }
            // Cutting a convex polygon by one line adds at most one corner, so 3 + 12 entries
            // suffice.
            int poly[3 + k_OutlineCorners];
            // flag[j] says that the edge from poly[j] to the next corner lies on the outline and
            // so needs a rim.
            bool flag[3 + k_OutlineCorners];
            int count = 3;
            for (int j = 0; j < 3; ++j) {
                poly[j] = b.Copy(in, c[j]);
                flag[j] = false;
            }
            auto& list = b.tris[s];
            if (!candidate) {
                for (int j = 0; j < 3; ++j) list.push_back(static_cast<uint32_t>(poly[j]));
                continue;
            }
            bool outsideWhole = false;
            for (int e = 0; e < k_OutlineCorners && count >= 3; ++e) {
                float dist[3 + k_OutlineCorners];
                int outside = 0;
                for (int j = 0; j < count; ++j) {
                    const eng::Vec2 xy = coords(poly[j]);
                    dist[j] = outline.e[e].x * xy.x + outline.e[e].y * xy.y - outline.d[e];
                    outside += dist[j] > 0.0f ? 1 : 0;
                }
                if (outside == 0) continue;
                // The whole remainder lies outside this edge, so it stays as skin. Together with
                // pieces split off by earlier edges it makes up the full triangle, and no rim is
                // due.
                if (outside == count) {
                    Fan(list, std::span<const int>(poly, static_cast<size_t>(count)));
                    outsideWhole = true;
                    break;
                }
                int inPoly[3 + k_OutlineCorners];
                bool inFlag[3 + k_OutlineCorners];
                int inCount = 0;
                int outPoly[3 + k_OutlineCorners];
                int outCount = 0;
                for (int j = 0; j < count; ++j) {
                    const int nj = (j + 1) % count;
                    const bool curIn = dist[j] <= 0.0f;
                    const bool nextIn = dist[nj] <= 0.0f;
                    if (curIn) {
                        inPoly[inCount] = poly[j];
                        inFlag[inCount++] = flag[j];
                    } else {
                        outPoly[outCount++] = poly[j];
                    }
                    if (curIn == nextIn) continue;
                    // The two distances differ in sign or one is zero, so the divisor is never
                    // zero. For -0.002 and 0.006 the fraction is 0.25 of the way from poly[j].
                    const int m = Mix(b, poly[j], poly[nj], dist[j] / (dist[j] - dist[nj]));
                    inPoly[inCount] = m;
                    // Where the walk leaves the inside, the next inner edge runs along the cut
                    // line and is flagged. Where it comes back in, the rest of the old edge
                    // follows and keeps that edge's flag.
                    inFlag[inCount++] = curIn ? true : flag[j];
                    outPoly[outCount++] = m;
                }
                Fan(list, std::span<const int>(outPoly, static_cast<size_t>(outCount)));
                std::copy(inPoly, inPoly + inCount, poly);
                std::copy(inFlag, inFlag + inCount, flag);
                count = inCount;
            }
            if (outsideWhole) continue;
            for (int j = 0; j < count; ++j)
                if (flag[j]) Rim(b, subs, poly[j], poly[(j + 1) % count], h);
        }
    }
    return b;
}

// Adds four vertices of its own, since the rim faces the middle of the hole while the skin at the
// same points keeps its outward normals. The weights come from v0 and v1, so rim and skin edge
// move together.
void SkinOpening::Rim(SkinBuild& b, int sub, int v0, int v1, const SkinHole& h) {
    const eng::Vec3 p0 = b.pos[static_cast<size_t>(v0)];
    const eng::Vec3 p1 = b.pos[static_cast<size_t>(v1)];
    const eng::Vec3 m = (p0 + p1) * 0.5f;
    eng::Vec3 in = h.center - m;
    in -= h.normal * eng::Dot(in, h.normal);
    // An edge whose midpoint lies on the axis of the hole has no inward direction, so it gets no
    // rim.
    if (eng::LengthSquared(in) < 1e-10f) return;
    in = eng::Normalized(in);
    const float u0 = eng::Dot(h.along, p0 - h.center) * k_RimTextureScale;
    const float u1 = eng::Dot(h.along, p1 - h.center) * k_RimTextureScale;
    const eng::Vec3 n0 = b.nrm[static_cast<size_t>(v0)];
    const eng::Vec3 n1 = b.nrm[static_cast<size_t>(v1)];
    const int top0 = AddLike(b, v0, p0, in, eng::Vec2(u0, 0.03f));
    const int top1 = AddLike(b, v1, p1, in, eng::Vec2(u1, 0.03f));
    // The same offset as the twins in AddLining, so the foot of the rim meets the edge of the
    // lining.
    const int deep0 = AddLike(b, v0, p0 - n0 * k_Wall, in, eng::Vec2(u0, 0.6f));
    const int deep1 = AddLike(b, v1, p1 - n1 * k_Wall, in, eng::Vec2(u1, 0.6f));
    StumpCap::Tri(b, sub, top0, top1, deep1, in);
    StumpCap::Tri(b, sub, top0, deep1, deep0, in);
}

void SkinOpening::AddLining(SkinBuild& b, int subs) {
    const int vertices = b.VertexCount();
    if (subs < 0 || b.tris.size() <= static_cast<size_t>(subs)) return;
    // One twin per skin vertex, made on first use, so that neighbouring lining triangles share
    // vertices. The size is the count before any twin is added, and triangles with later indices
    // are skipped below.
    std::vector<int> twin(static_cast<size_t>(vertices), -1);
    auto twinOf = [&](uint32_t i) {
        int& t = twin[i];
        if (t < 0) {
            const eng::Vec3 p = b.pos[i];
            const eng::Vec3 n = b.nrm[i];
            const eng::Vec2 uv(p.y * 9.0f + p.x * 3.0f, 0.5f + 0.12f * std::sin(43.0f * p.x + 31.0f * p.z));
            t = AddLike(b, static_cast<int>(i), p - n * k_Wall, -n, uv);
        }
        return static_cast<uint32_t>(t);
    };
    auto bare = [&](uint32_t i) { return IsHandOrFoot(b.dom[i]); };
    // Gathered apart and appended to the flesh list once all skin lists have been read.
    std::vector<uint32_t> lining;
    for (int s = 0; s < subs; ++s) {
        const std::vector<uint32_t>& t = b.tris[static_cast<size_t>(s)];
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
            const uint32_t a = t[k];
            const uint32_t c = t[k + 1];
            const uint32_t d = t[k + 2];
            const auto v = static_cast<uint32_t>(vertices);
            if (a >= v || c >= v || d >= v) continue;
            if (bare(a) || bare(c) || bare(d)) continue;
            const uint32_t ta = twinOf(a);
            const uint32_t td = twinOf(d);
            const uint32_t tc = twinOf(c);
            // The last two corners are swapped, which turns the winding round so that the lining
            // faces inward.
            lining.insert(lining.end(), {ta, td, tc});
        }
    }
    auto& flesh = b.tris[static_cast<size_t>(subs)];
    flesh.insert(flesh.end(), lining.begin(), lining.end());
}

// Position, normal and texture coordinates are blended, but bone weights and dominant bone are
// taken whole from the nearer end: t = 0.25 takes those of i, and t = 0.5 those of j.
int SkinOpening::Mix(SkinBuild& b, int i, int j, float t) {
    const float f = eng::Clamp01(t);
    const auto a = static_cast<size_t>(i);
    const auto c = static_cast<size_t>(j);
    const auto from = t < 0.5f ? a : c;
    b.pos.push_back(eng::LerpUnclamped(b.pos[a], b.pos[c], f));
    b.nrm.push_back(eng::Normalized(eng::LerpUnclamped(b.nrm[a], b.nrm[c], f)));
    b.uv.push_back(b.uv[a] + (b.uv[c] - b.uv[a]) * f);
    b.bw.push_back(b.bw[from]);
    b.dom.push_back(b.dom[from]);
    return b.VertexCount() - 1;
}

int SkinOpening::AddLike(SkinBuild& b, int src, eng::Vec3 pos, eng::Vec3 nrm, eng::Vec2 uv) {
    const auto s = static_cast<size_t>(src);
    // Copied out before the arrays grow.
    const eng::BoneWeight w = b.bw[s];
    const Bone d = b.dom[s];
    b.pos.push_back(pos);
    b.nrm.push_back(nrm);
    b.uv.push_back(uv);
    b.bw.push_back(w);
    b.dom.push_back(d);
    return b.VertexCount() - 1;
}

// Right for convex polygons only. Five corners give (0,1,2), (0,2,3) and (0,3,4) in the same
// winding; fewer than three give nothing.
void SkinOpening::Fan(std::vector<uint32_t>& tris, std::span<const int> poly) {
    for (size_t k = 1; k + 1 < poly.size(); ++k) {
        tris.push_back(static_cast<uint32_t>(poly[0]));
        tris.push_back(static_cast<uint32_t>(poly[k]));
        tris.push_back(static_cast<uint32_t>(poly[k + 1]));
    }
}

std::optional<SkinHole> MakeSkinHole(const SkinBodyView& body, eng::Vec3 bindCenter, eng::Vec3 bindAlong, float length,
                                     float width) {
    if (static_cast<int>(body.holes.size()) >= SkinOpening::k_MaxHoles) return std::nullopt;
    const NearestVertex best = NearestSkinVertex(body, bindCenter);
    const float limit = SkinOpening::k_MaxSkinDistance;
    // Written as a negated comparison so that a NaN distance is refused too.
    if (best.part == nullptr || !(best.distanceSquared <= limit * limit)) return std::nullopt;
    SkinHole h;
    h.center = best.part->pos[best.index];
    h.normal = eng::Normalized(best.Normal());
    h.along = AlongIn(h.normal, bindAlong);
    // Small wounds are widened to a least size: a length of 0.008 would give 0.004 and is raised
    // to 0.006.
    h.halfLength = std::max(length / 2.0f, 0.006f);
    h.halfWidth = std::max(width / 2.0f, 0.003f);
    return h;
}

// Collects whole triangles around the nearest vertex, from that vertex's part alone, and moves
// them into the space of the bone. Returns null when the bone has no bind matrix or no triangle
// qualifies.
std::shared_ptr<eng::Mesh> SurfacePatchMesh(const SkinBodyView& body, Bone bone, eng::Vec3 bindCenter,
                                            eng::Vec3 bindAlong, float length, float width) {
    const auto bi = static_cast<size_t>(bone);
    if (bi >= body.bindWorld.size()) return nullptr;
    const NearestVertex nearest = NearestSkinVertex(body, bindCenter);
    const SkinPart* part = nearest.part;
    if (part == nullptr) return nullptr;
    const eng::Vec3 q = part->pos[nearest.index];
    const eng::Vec3 n = eng::Normalized(nearest.Normal());
    const eng::Vec3 along = AlongIn(n, eng::Normalized(bindAlong));
    const eng::Vec3 across = eng::Normalized(eng::Cross(n, along));
    const float reach = 0.6f * std::max(length, width) + 0.01f;
    const float halfLength = length / 2.0f;
    const float halfWidth = width / 2.0f;
    const float uDiv = std::max(length, 0.0001f);
    const float vDiv = std::max(halfWidth, 0.0001f);
    const eng::Mat4 toBone = glm::inverse(body.bindWorld[bi]);

    std::vector<eng::Vec3> verts;
    std::vector<eng::Vec3> normals;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> tris;
    std::unordered_map<uint32_t, uint32_t> added;
    auto normalOf = [&](uint32_t v) { return v < part->nrm.size() ? part->nrm[v] : eng::Vec3(0.0f); };
    for (const std::vector<uint32_t>& list : part->tris) {
        for (size_t k = 0; k + 2 < list.size(); k += 3) {
            bool taken = true;
            bool within = false;
            for (size_t j = 0; j < 3 && taken; ++j) {
                const eng::Vec3 d = part->pos[list[k + j]] - q;
                // All three corners must be near and face the same way as the wound, while one
                // corner inside the length by width rectangle is enough. For 0.1 by 0.04 the reach
                // is 0.07.
                taken = eng::Length(d) <= reach && eng::Dot(n, normalOf(list[k + j])) >= 0.15f;
                within = within ||
                         (std::fabs(eng::Dot(across, d)) <= halfWidth && std::fabs(eng::Dot(along, d)) <= halfLength);
            }
            if (!taken || !within) continue;
            for (size_t j = 0; j < 3; ++j) {
                const uint32_t v = list[k + j];
                auto found = added.find(v);
                if (found == added.end()) {
                    const eng::Vec3 p = part->pos[v];
                    const eng::Vec3 vn = eng::Normalized(normalOf(v));
                    const eng::Vec3 d = p - q;
                    found = added.emplace(v, static_cast<uint32_t>(verts.size())).first;
                    verts.push_back(eng::Vec3(toBone * eng::Vec4(p + vn * k_PatchLift, 1.0f)));
                    normals.push_back(eng::Normalized(eng::Vec3(toBone * eng::Vec4(vn, 0.0f))));
                    // u runs from 0 to 1 over the length and v from -1 to 1 over the width. With
                    // 0.1 by 0.04, a point 0.025 along and -0.01 across gets (0.75, -0.5).
                    // Triangles are not clipped, so values can pass these ends.
                    uvs.emplace_back(eng::Dot(along, d) / uDiv + 0.5f, eng::Dot(across, d) / vDiv);
                }
                tris.push_back(found->second);
            }
        }
    }
    if (tris.empty()) return nullptr;
    auto mesh = eng::Mesh::Create("WoundPatch");
    // A 16-bit index cannot go past 65535.
    if (verts.size() > 65000) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetVertices(verts);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(tris, 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace qm
