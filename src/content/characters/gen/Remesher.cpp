/*
 * Reworks a triangle mesh until its edges have about the length the size field wants, putting
 * moved and new points back on the shape field's surface. Run alternates splitting, collapsing,
 * flipping and smoothing; two further methods cut the mesh along a level plane and along changes
 * of kind, and pin the points they place so that later passes keep them. Every step edits the
 * shared triangle array and the lists of triangles around each point, which must agree at all
 * times. Removed points and triangles only get marked, so indices stay valid until Result packs
 * what is left.
 */
#include "content/characters/gen/Remesher.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>

namespace qm::chargen {
namespace {

constexpr float k_MinNormalAgreement = 0.3f;   // cosine; a collapse may not turn a triangle further
constexpr float k_MinSurfaceAgreement = 0.2f;  // cosine between a new triangle and the surface under it
constexpr float k_TrustedQuality = 0.25f;      // triangles at least this good have a normal worth keeping
constexpr float k_FlipPlanarity = 0.94f;       // cosine between the two triangles of a flipped edge
constexpr float k_MinQuality = 0.12f;          // triangle quality (1 equilateral, 0 flat) a step may not go below
constexpr float k_OffSurface = 0.3f;           // share of the edge size a new edge's middle may stand off the surface
constexpr float k_Relax = 0.5f;                // share of the way to the neighbours' centre per smoothing

eng::Vec3 FaceNormal(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c) { return glm::cross(b - a, c - a); }

// The fine mesh's triangles are far smaller than the engine's normalising threshold.
eng::Vec3 Unit(eng::Vec3 v) {
    const float length = std::sqrt(eng::Dot(v, v));
    // A zero vector stays zero, so its dot product with a normal is 0 and the callers' cosine
    // limits turn the triangle down.
    return length > 0.0f ? v / length : eng::Vec3(0.0f);
}

// Doubled area over the sum of squared edges, scaled so that size drops out. An equilateral
// triangle of side 1 gives 3.464 * 0.866 / 3 = 1, a right one with two equal legs 0.87.
float Quality(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c) {
    const float area2 = eng::Length(FaceNormal(a, b, c));
    const float edges = eng::LengthSquared(b - a) + eng::LengthSquared(c - b) + eng::LengthSquared(a - c);
    return edges > 0.0f ? 2.0f * std::sqrt(3.0f) * area2 / edges : 0.0f;
}

}  // namespace

Remesher::Remesher(const ShapeField& field, SizeField size, TriSurface surface)
    : m_Field(field), m_Size(std::move(size)), m_Points(std::move(surface.points)), m_Tris(std::move(surface.tris)) {
    // These arrays run parallel to m_Points and m_Tris. Whatever appends a point or a triangle has
    // to extend them too, as Split does.
    m_AlivePoint.assign(m_Points.size(), 1);
    m_Pinned.assign(m_Points.size(), 0);
    m_AliveTri.assign(m_Tris.size(), 1);
    m_PointTris.resize(m_Points.size());
    for (size_t f = 0; f < m_Tris.size(); ++f) {
        for (int v : m_Tris[f]) m_PointTris[v].push_back(static_cast<int>(f));
    }
}

int Remesher::VertexCount() const { return static_cast<int>(std::count(m_AlivePoint.begin(), m_AlivePoint.end(), 1)); }
int Remesher::TriangleCount() const { return static_cast<int>(std::count(m_AliveTri.begin(), m_AliveTri.end(), 1)); }

// In no particular order. A neighbour normally turns up in two triangles, hence the search before
// adding.
std::vector<int> Remesher::Neighbours(int v) const {
    std::vector<int> out;
    for (int f : m_PointTris[v]) {
        for (int u : m_Tris[f]) {
            if (u != v && std::find(out.begin(), out.end(), u) == out.end()) out.push_back(u);
        }
    }
    return out;
}

bool Remesher::HasEdge(int a, int b) const {
    for (int f : m_PointTris[a]) {
        const auto& t = m_Tris[f];
        if (t[0] == b || t[1] == b || t[2] == b) return true;
    }
    return false;
}

// 1 means the edge has the wanted length: 1.2 cm where 1.5 cm is wanted gives 0.8. The size is
// read at the edge's middle, so both directions give the same ratio.
float Remesher::Ratio(int a, int b) const {
    const eng::Vec3 mid = (m_Points[a] + m_Points[b]) * 0.5f;
    return eng::Length(m_Points[a] - m_Points[b]) / m_Size(mid);
}

void Remesher::RemoveFaceFrom(int v, int f) {
    auto& list = m_PointTris[v];
    list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

// Merges b into a, which moves to the edge's middle on the surface. All checks come before the
// first change, so a refusal leaves the mesh as it was.
bool Remesher::TryCollapse(int a, int b, float maxRatio, float minQuality) {
    if (m_Pinned[a] || m_Pinned[b]) return false;
    int shared[2];
    int opposite[2];
    int count = 0;
    for (int f : m_PointTris[a]) {
        const auto& t = m_Tris[f];
        if (t[0] != b && t[1] != b && t[2] != b) continue;
        // The edge must have exactly two triangles. A third, or a missing second, means the
        // surface around it isn't a simple sheet.
        if (count == 2) return false;
        shared[count] = f;
        for (int u : t) {
            if (u != a && u != b) opposite[count] = u;
        }
        ++count;
    }
    if (count != 2 || opposite[0] == opposite[1]) return false;
    const std::vector<int> na = Neighbours(a);
    const std::vector<int> nb = Neighbours(b);
    // The ends may share only the two points opposite the edge. With a third common neighbour, two
    // separate edges would become one, used by more than two triangles.
    int common = 0;
    for (int u : na) {
        if (std::find(nb.begin(), nb.end(), u) != nb.end()) ++common;
    }
    if (common != 2) return false;
    for (int c : opposite) {
        // The opposite points lose a triangle each. From three they would drop to two, which can
        // only lie back to back.
        if (m_PointTris[c].size() <= 3) return false;
    }

    const eng::Vec3 mid = (m_Points[a] + m_Points[b]) * 0.5f;
    // A middle that is far from the surface, such as one between two sheets, moves a long way here
    // and is refused just below.
    const eng::Vec3 p = m_Field.Project(mid, 2);
    const float size = m_Size(p);
    if (eng::Length(p - mid) > 0.5f * size) return false;
    for (const std::vector<int>* list : {&na, &nb}) {
        for (int u : *list) {
            if (u == a || u == b) continue;
            const eng::Vec3 q = m_Points[u];
            // Keeps the collapse from making edges that are too long again; the middle of each new
            // edge is tested next, so that none cuts across a curve of the surface.
            if (eng::Length(q - p) > maxRatio * size) return false;
            if (std::abs(m_Field.Eval((p + q) * 0.5f)) > k_OffSurface * size) return false;
        }
    }
    const eng::Vec3 surfaceNormal = m_Field.Normal(p);
    // A point that lands on another sheet of the surface (across a slit or between fingers) faces
    // away from where it came from.
    if (eng::Dot(surfaceNormal, m_Field.Normal(m_Points[a])) < 0.0f ||
        eng::Dot(surfaceNormal, m_Field.Normal(m_Points[b])) < 0.0f)
        return false;
    for (int v : {a, b}) {
        for (int f : m_PointTris[v]) {
            if (f == shared[0] || f == shared[1]) continue;
            std::array<eng::Vec3, 3> before;
            std::array<eng::Vec3, 3> after;
            for (int k = 0; k < 3; ++k) {
                const int u = m_Tris[f][k];
                before[k] = m_Points[u];
                after[k] = (u == a || u == b) ? p : m_Points[u];
            }
            const eng::Vec3 n1raw = FaceNormal(after[0], after[1], after[2]);
            const float span = eng::LengthSquared(after[1] - after[0]) + eng::LengthSquared(after[2] - after[0]);
            // Area is measured against the squared edges, so the test means the same for tiny and
            // large triangles.
            if (eng::Length(n1raw) <= 1e-6f * span) return false;
            const eng::Vec3 n1 = Unit(n1raw);
            // Slivers of the fine mesh have no trustworthy normal of their own: the surface's counts.
            if (eng::Dot(n1, surfaceNormal) < k_MinSurfaceAgreement) return false;
            const float q0 = Quality(before[0], before[1], before[2]);
            // The old normal is compared only when the old triangle was well shaped; that of a
            // sliver may point anywhere.
            if (q0 > k_TrustedQuality &&
                eng::Dot(Unit(FaceNormal(before[0], before[1], before[2])), n1) < k_MinNormalAgreement)
                return false;
            const float q1 = Quality(after[0], after[1], after[2]);
            // A poor result passes if it is no worse than before. With a limit of 0.12, going from
            // 0.05 to 0.08 is accepted and from 0.3 to 0.1 refused; a limit of 0 refuses nothing
            // here.
            if (q1 < minQuality && q1 < q0) return false;
        }
    }

    // The two triangles on the edge leave the lists first, so that only surviving ones pass from b
    // to a below.
    for (int f : shared) {
        m_AliveTri[f] = 0;
        for (int u : m_Tris[f]) RemoveFaceFrom(u, f);
    }
    for (int f : m_PointTris[b]) {
        for (int& u : m_Tris[f]) {
            if (u == b) u = a;
        }
        m_PointTris[a].push_back(f);
    }
    m_PointTris[b].clear();
    m_AlivePoint[b] = 0;
    m_Points[a] = p;
    return true;
}

// Takes the shortest edge first, relative to its wanted length. Entries in the heap aren't updated
// when points move or vanish; each one is checked when it comes up.
void Remesher::CollapsePass(float minRatio, float maxRatio, float minQuality) {
    using Entry = std::tuple<float, int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    for (size_t f = 0; f < m_Tris.size(); ++f) {
        if (!m_AliveTri[f]) continue;
        for (int k = 0; k < 3; ++k) {
            const int a = m_Tris[f][k];
            const int b = m_Tris[f][(k + 1) % 3];
            // Neighbouring triangles run along a shared edge in opposite directions, so this takes
            // each edge once.
            if (a < b) {
                const float r = Ratio(a, b);
                if (r < minRatio) heap.emplace(r, a, b);
            }
        }
    }
    while (!heap.empty()) {
        const auto [stored, a, b] = heap.top();
        heap.pop();
        if (!m_AlivePoint[a] || !m_AlivePoint[b] || !HasEdge(a, b)) continue;
        const float r = Ratio(a, b);
        if (r >= minRatio) continue;
        // An end has moved since the entry was made. It goes back with its present ratio, to wait
        // its turn among the shorter ones.
        if (std::abs(r - stored) > 1e-6f) {
            heap.emplace(r, a, b);
            continue;
        }
        // A refused edge is dropped for this pass, unless a later collapse at one of its ends
        // enters it again.
        if (!TryCollapse(a, b, maxRatio, minQuality)) continue;
        // Only the edges around the merged point have changed, so only these need new entries.
        for (int u : Neighbours(a)) {
            const float ru = Ratio(a, u);
            if (ru < minRatio) heap.emplace(ru, std::min(a, u), std::max(a, u));
        }
    }
}

// Puts a new point on the edge a-b and cuts each triangle there in two. A triangle x, y, z becomes
// x, m, z and m, y, z, which keeps its winding.
void Remesher::Split(int a, int b, eng::Vec3 at, bool pin, int kind) {
    const int m = static_cast<int>(m_Points.size());
    // Kinds exist only once SplitAtBoundaries has run; from then on the array must grow with the
    // points.
    if (!m_Kind.empty()) m_Kind.push_back(kind);
    m_Points.push_back(at);
    m_AlivePoint.push_back(1);
    m_Pinned.push_back(pin ? 1 : 0);
    m_PointTris.emplace_back();
    // A copy, because the loop takes triangles out of a's list whenever a is the second end of the
    // edge.
    const std::vector<int> faces = m_PointTris[a];
    for (int f : faces) {
        auto t = m_Tris[f];
        int k = -1;
        for (int i = 0; i < 3; ++i) {
            const int x = t[i], y = t[(i + 1) % 3];
            if ((x == a && y == b) || (x == b && y == a)) k = i;
        }
        if (k < 0) continue;
        const int x = t[k], y = t[(k + 1) % 3], z = t[(k + 2) % 3];
        m_Tris[f] = {x, m, z};
        const int g = static_cast<int>(m_Tris.size());
        m_Tris.push_back({m, y, z});
        m_AliveTri.push_back(1);
        // The old triangle now ends at m instead of y, so y swaps f for g, while z belongs to both
        // halves and x keeps f.
        RemoveFaceFrom(y, f);
        m_PointTris[y].push_back(g);
        m_PointTris[z].push_back(g);
        m_PointTris[m].push_back(f);
        m_PointTris[m].push_back(g);
    }
}

// Long edges are gathered first and split afterwards, so edges made here wait for the next pass.
// An edge between two pinned points is left whole.
void Remesher::SplitPass(float maxRatio) {
    std::vector<std::pair<int, int>> longEdges;
    for (size_t f = 0; f < m_Tris.size(); ++f) {
        if (!m_AliveTri[f]) continue;
        for (int k = 0; k < 3; ++k) {
            const int a = m_Tris[f][k];
            const int b = m_Tris[f][(k + 1) % 3];
            if (a < b && Ratio(a, b) > maxRatio && !(m_Pinned[a] && m_Pinned[b])) longEdges.emplace_back(a, b);
        }
    }
    for (const auto& [a, b] : longEdges) {
        if (!HasEdge(a, b)) continue;
        Split(a, b, m_Field.Project((m_Points[a] + m_Points[b]) * 0.5f), false);
    }
}

// Swaps the edge a-b for c-d, across the same two triangles, when that brings the four points
// closer to six triangles each. This evens out the mesh without moving a point.
void Remesher::FlipPass() {
    for (size_t f = 0; f < m_Tris.size(); ++f) {
        if (!m_AliveTri[f]) continue;
        for (int k = 0; k < 3; ++k) {
            const auto t = m_Tris[f];
            const int a = t[k], b = t[(k + 1) % 3], c = t[(k + 2) % 3];
            if (m_Pinned[a] && m_Pinned[b]) continue;
            int g = -1;
            int d = -1;
            // The triangle on the other side runs along the edge from b to a; d is its third
            // corner.
            for (int h : m_PointTris[b]) {
                if (h == static_cast<int>(f)) continue;
                const auto& u = m_Tris[h];
                for (int i = 0; i < 3; ++i) {
                    if (u[i] == b && u[(i + 1) % 3] == a) {
                        g = h;
                        d = u[(i + 2) % 3];
                    }
                }
            }
            // If c and d are already joined, the flip would make a second edge between them.
            if (g < 0 || c == d || HasEdge(c, d)) continue;
            const int va = static_cast<int>(m_PointTris[a].size());
            const int vb = static_cast<int>(m_PointTris[b].size());
            const int vc = static_cast<int>(m_PointTris[c].size());
            const int vd = static_cast<int>(m_PointTris[d].size());
            // Both ends lose a triangle, so this keeps at least four around each.
            if (va <= 4 || vb <= 4) continue;
            const int before = std::abs(va - 6) + std::abs(vb - 6) + std::abs(vc - 6) + std::abs(vd - 6);
            // The counts after the flip: a and b have one fewer, c and d one more. With 7, 7, 5
            // and 5 the sum of deviations falls from 4 to 0, so the edge flips.
            const int after = std::abs(va - 7) + std::abs(vb - 7) + std::abs(vc - 5) + std::abs(vd - 5);
            if (after >= before) continue;
            const eng::Vec3 pa = m_Points[a], pb = m_Points[b], pc = m_Points[c], pd = m_Points[d];
            const eng::Vec3 n0 = Unit(FaceNormal(pa, pb, pc));
            const eng::Vec3 n1 = Unit(FaceNormal(pb, pa, pd));
            // Flipping an edge that lies on a ridge would cut the ridge off, so the two triangles
            // must be nearly level with each other.
            if (eng::Dot(n0, n1) < k_FlipPlanarity) continue;
            const eng::Vec3 m0 = FaceNormal(pc, pa, pd);
            const eng::Vec3 m1 = FaceNormal(pd, pb, pc);
            if (eng::Dot(Unit(m0), n0) < k_FlipPlanarity || eng::Dot(Unit(m1), n0) < k_FlipPlanarity) continue;
            // Better counts may cost some shape, but the worse new triangle must keep 0.7 of the
            // quality of the worse old one.
            if (std::min(Quality(pc, pa, pd), Quality(pd, pb, pc)) <
                std::min(Quality(pa, pb, pc), Quality(pb, pa, pd)) * 0.7f)
                continue;
            m_Tris[f] = {c, a, d};
            m_Tris[g] = {d, b, c};
            RemoveFaceFrom(b, static_cast<int>(f));
            RemoveFaceFrom(a, g);
            m_PointTris[d].push_back(static_cast<int>(f));
            m_PointTris[c].push_back(g);
            // The corners read into t no longer describe this triangle, so its other edges wait
            // for the next pass.
            break;
        }
    }
}

// Moves each free point halfway toward the centre of its neighbours. Points change in place, so
// later ones already see the new positions of earlier ones.
void Remesher::SmoothPass() {
    for (size_t v = 0; v < m_Points.size(); ++v) {
        if (!m_AlivePoint[v] || m_Pinned[v]) continue;
        const std::vector<int> around = Neighbours(static_cast<int>(v));
        if (around.empty()) continue;
        eng::Vec3 centre(0.0f);
        for (int u : around) centre += m_Points[u];
        centre /= static_cast<float>(around.size());
        const eng::Vec3 p = m_Points[v];
        const eng::Vec3 n = m_Field.Normal(p);
        eng::Vec3 move = centre - p;
        // Only the sideways part of the step is kept. The part along the normal would pull the
        // point off curved surface, which Project would then have to undo.
        move -= n * eng::Dot(move, n);
        const eng::Vec3 q = m_Field.Project(p + move * k_Relax, 2);
        // Refuses a step that turns the surface normal by more than 60 degrees, as when landing on
        // another sheet, or one longer than half the wanted edge.
        if (eng::Dot(m_Field.Normal(q), n) < 0.5f || eng::Length(q - p) > 0.5f * m_Size(p)) continue;
        // Keep the step only when it folds no triangle around the point.
        bool ok = true;
        for (int f : m_PointTris[v]) {
            std::array<eng::Vec3, 3> before;
            std::array<eng::Vec3, 3> after;
            for (int k = 0; k < 3; ++k) {
                const int u = m_Tris[f][k];
                before[k] = m_Points[u];
                after[k] = u == static_cast<int>(v) ? q : m_Points[u];
            }
            const eng::Vec3 n0 = Unit(FaceNormal(before[0], before[1], before[2]));
            const eng::Vec3 n1 = FaceNormal(after[0], after[1], after[2]);
            // Rejects triangles left almost without area or turned by more than about 45 degrees.
            if (eng::LengthSquared(n1) < 1e-14f || eng::Dot(n0, Unit(n1)) < 0.7f) ok = false;
        }
        if (ok) m_Points[v] = q;
    }
}

void Remesher::Run(int rounds) {
    // The fine mesh is full of slivers: the first coarsening may keep them for a while.
    CollapsePass(0.8f, 1.33f, 0.0f);
    for (int r = 0; r < rounds; ++r) {
        // Edges settle between about 0.8 and 1.33 of the wanted length. Collapses get the same
        // upper limit as splits, so that the two don't keep undoing each other.
        SplitPass(1.33f);
        CollapsePass(0.8f, 1.33f, k_MinQuality);
        FlipPass();
        SmoothPass();
        SmoothPass();
    }
    FlipPass();
    SmoothPass();
}

// Makes the mesh have edges along the plane, so that the triangles near it lie on one side or the
// other. The predicate confines the cut, since the plane may also pass through parts of the
// surface elsewhere at that height.
void Remesher::SplitAtPlaneY(float y, const std::function<bool(eng::Vec3)>& near) {
    // Points close to the plane move onto it, so that the split leaves no slivers.
    for (size_t v = 0; v < m_Points.size(); ++v) {
        if (!m_AlivePoint[v] || !near(m_Points[v])) continue;
        const float size = m_Size(m_Points[v]);
        // Where the wanted edge is 1.5 cm, points within 4.5 mm of the plane are moved.
        if (std::abs(m_Points[v].y - y) < 0.3f * size) {
            eng::Vec3 p = m_Points[v];
            p.y = y;
            m_Points[v] = m_Field.ProjectInPlaneY(p);
            m_Pinned[v] = 1;
        }
    }
    auto side = [&](int v) {
        const float d = m_Points[v].y - y;
        // Points on the plane count as 0, so the product test below skips edges that merely end
        // there.
        return m_Pinned[v] && std::abs(d) < 1e-7f ? 0 : (d > 0.0f ? 1 : -1);
    };
    std::vector<std::pair<int, int>> crossing;
    for (size_t f = 0; f < m_Tris.size(); ++f) {
        if (!m_AliveTri[f]) continue;
        for (int k = 0; k < 3; ++k) {
            const int a = m_Tris[f][k];
            const int b = m_Tris[f][(k + 1) % 3];
            if (a < b && side(a) * side(b) < 0 && near(m_Points[a])) crossing.emplace_back(a, b);
        }
    }
    for (const auto& [a, b] : crossing) {
        if (!HasEdge(a, b)) continue;
        const eng::Vec3 pa = m_Points[a], pb = m_Points[b];
        // The ends lie strictly on opposite sides, so the divisor isn't zero. With ends at 1.50
        // and 1.51 and the plane at 1.504, t is 0.4.
        const float t = (y - pa.y) / (pb.y - pa.y);
        eng::Vec3 p = pa + (pb - pa) * t;
        p.y = y;
        const eng::Vec3 q = m_Field.ProjectInPlaneY(p);
        // The new point takes the kind of a or, if a lies on a boundary and has none, that of b.
        const int kind = m_Kind.empty() ? -1
                                        : (m_Kind[static_cast<size_t>(a)] >= 0 ? m_Kind[static_cast<size_t>(a)]
                                                                               : m_Kind[static_cast<size_t>(b)]);
        Split(a, b, q, true, kind);
    }
}

// Cuts edges whose ends differ in kind at the place where the kind changes. Points on such a
// boundary carry -1 and are pinned, so the callback must return 0 or more for real kinds.
void Remesher::SplitAtBoundaries(const std::function<int(eng::Vec3)>& kind) {
    m_Kind.assign(m_Points.size(), -1);
    for (size_t v = 0; v < m_Points.size(); ++v) {
        if (m_AlivePoint[v]) m_Kind[v] = kind(m_Points[v]);
    }
    constexpr int k_Bisections = 7;  // the crossing is found to 1/128 of the edge
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::pair<int, int>> mixed;
        for (size_t f = 0; f < m_Tris.size(); ++f) {
            if (!m_AliveTri[f]) continue;
            for (int k = 0; k < 3; ++k) {
                const int a = m_Tris[f][k];
                const int b = m_Tris[f][(k + 1) % 3];
                const int ka = m_Kind[static_cast<size_t>(a)];
                const int kb = m_Kind[static_cast<size_t>(b)];
                if (a < b && ka >= 0 && kb >= 0 && ka != kb) mixed.emplace_back(a, b);
            }
        }
        if (mixed.empty()) break;
        for (const auto& [a, b] : mixed) {
            // An end moved onto a boundary earlier in this pass already carries it.
            if (!HasEdge(a, b) || m_Kind[static_cast<size_t>(a)] < 0 || m_Kind[static_cast<size_t>(b)] < 0) continue;
            const eng::Vec3 pa = m_Points[static_cast<size_t>(a)];
            const eng::Vec3 pb = m_Points[static_cast<size_t>(b)];
            const int ka = m_Kind[static_cast<size_t>(a)];
            float lo = 0.0f, hi = 1.0f;
            // lo stays where the kind is that of a, hi where it is another. For a change at 0.3
            // the first steps give hi = 0.5, then lo = 0.25. Each trial point is put on the
            // surface first, since that is where the new point will lie.
            for (int i = 0; i < k_Bisections; ++i) {
                const float mid = 0.5f * (lo + hi);
                (kind(m_Field.Project(pa + (pb - pa) * mid, 2)) == ka ? lo : hi) = mid;
            }
            const float t = 0.5f * (lo + hi);
            // A crossing at an end moves that end onto the boundary instead of making a sliver.
            if (t < 0.12f || t > 0.88f) {
                const int end = t < 0.12f ? a : b;
                // A pinned end must stay where it is, so in that case the edge is split even this
                // close to it.
                if (!m_Pinned[static_cast<size_t>(end)]) {
                    m_Points[static_cast<size_t>(end)] = m_Field.Project(pa + (pb - pa) * t, 2);
                    m_Kind[static_cast<size_t>(end)] = -1;
                    m_Pinned[static_cast<size_t>(end)] = 1;
                    continue;
                }
            }
            Split(a, b, m_Field.Project(pa + (pb - pa) * t, 2), true, -1);
        }
    }
}

// Packs the live points and triangles and renumbers them. Kinds are appended to the caller's
// vector, which must come in empty for its indices to match the points.
TriSurface Remesher::Result(std::vector<int>* kinds) const {
    TriSurface out;
    std::vector<int> remap(m_Points.size(), -1);
    for (size_t v = 0; v < m_Points.size(); ++v) {
        if (!m_AlivePoint[v] || m_PointTris[v].empty()) continue;
        remap[v] = static_cast<int>(out.points.size());
        out.points.push_back(m_Points[v]);
        if (kinds) kinds->push_back(m_Kind.empty() ? -1 : m_Kind[v]);
    }
    for (size_t f = 0; f < m_Tris.size(); ++f) {
        if (!m_AliveTri[f]) continue;
        const auto& t = m_Tris[f];
        // A live triangle is in the lists of all its corners, so none of them was skipped above
        // and no -1 gets through.
        out.tris.push_back({remap[t[0]], remap[t[1]], remap[t[2]]});
    }
    return out;
}

}  // namespace qm::chargen
