/*
 * Samples the field at the corners of a regular grid and lays triangles where its sign changes,
 * negative being inside. A first pass judges whole blocks by one value at their centre and lists
 * those that may hold surface; a second samples the listed blocks, and a third walks their cubes,
 * tetrahedron by tetrahedron. Surface points are looked up by the grid edge they lie on, so
 * triangles from neighbouring cubes use the same indices and join into one mesh.
 */
#include "content/characters/gen/Polygonize.h"

#include <cmath>
#include <unordered_map>

namespace qm::chargen {
namespace {

constexpr int k_Block = 8;             // cells along a block's side
constexpr float k_BlockMargin = 1.6f;  // the field is no exact distance: blocks are kept generously
constexpr float k_NoZero = 1e-7f;      // a sample exactly on the surface is nudged outside

// The six tetrahedra of a cube around its diagonal from corner 0 to corner 7 (corner bits: x 1, y 2, z 4).
constexpr int k_Tets[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7}, {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};

// The counts are of corners, one more than the cells along each axis. Values are stored with x
// running fastest, then y, then z.
struct Grid {
    int nx = 0, ny = 0, nz = 0;
    eng::Vec3 origin{0.0f};
    float cell = 0.0f;
    std::vector<float> values;

    // Widened to 64 bits before multiplying, so that a large grid doesn't overflow int.
    int64_t Index(int x, int y, int z) const { return (static_cast<int64_t>(z) * ny + y) * nx + x; }
    eng::Vec3 Point(int x, int y, int z) const { return origin + eng::Vec3(x, y, z) * cell; }
};

}  // namespace

TriSurface Polygonize(const ShapeField& field, float cell) {
    Grid g;
    g.cell = cell;
    // Room around the bounds, so that the surface closes before it meets the border of the grid.
    const eng::Vec3 pad(cell * 3.0f);
    g.origin = field.BoundsMin() - pad;
    const eng::Vec3 extent = field.BoundsMax() + pad - g.origin;
    // The 1 turns cells into corners: an extent of 0.10 with cells of 0.03 needs 4 cells and so 5
    // corners.
    g.nx = static_cast<int>(std::ceil(extent.x / cell)) + 1;
    g.ny = static_cast<int>(std::ceil(extent.y / cell)) + 1;
    g.nz = static_cast<int>(std::ceil(extent.z / cell)) + 1;
    g.values.assign(static_cast<size_t>(g.nx) * g.ny * g.nz, 1.0f);

    // Blocks far outside stay at +1; blocks deep inside are filled with -1; the rest are sampled.
    const int bx = (g.nx - 1 + k_Block - 1) / k_Block;
    // Rounded up: 20 cells make 3 blocks, the last only 4 cells wide, which is why the block ends
    // below are clamped to the grid.
    const int by = (g.ny - 1 + k_Block - 1) / k_Block;
    const int bz = (g.nz - 1 + k_Block - 1) / k_Block;
    const float halfDiagonal = std::sqrt(3.0f) * 0.5f * k_Block * cell;
    std::vector<int> nearList;
    for (int k = 0; k < bz; ++k) {
        for (int j = 0; j < by; ++j) {
            for (int i = 0; i < bx; ++i) {
                const eng::Vec3 c = g.Point(i * k_Block, j * k_Block, k * k_Block) + eng::Vec3(0.5f * k_Block * cell);
                const float d = field.Eval(c);
                const int x1 = std::min((i + 1) * k_Block, g.nx - 1);
                const int y1 = std::min((j + 1) * k_Block, g.ny - 1);
                const int z1 = std::min((k + 1) * k_Block, g.nz - 1);
                // Half the diagonal of a block is 6.93 cells, so a block is sampled when its
                // centre value is within about 13.1 cells of zero.
                if (std::abs(d) > k_BlockMargin * halfDiagonal + 2.0f * cell) {
                    if (d < 0.0f) {
                        for (int z = k * k_Block; z <= z1; ++z)
                            for (int y = j * k_Block; y <= y1; ++y)
                                for (int x = i * k_Block; x <= x1; ++x) g.values[g.Index(x, y, z)] = -1.0f;
                    }
                    continue;
                }
                // Packs i, j and k into one number with i running fastest; both loops over the
                // list unpack it the same way.
                nearList.push_back(static_cast<int>((static_cast<size_t>(k) * by + j) * bx + i));
            }
        }
    }
    // Starts only after the whole first pass. Neighbouring blocks share a layer of corners, and
    // there the true samples must replace the -1 that a block deep inside may have written.
    for (int b : nearList) {
        const int i = b % bx;
        const int j = (b / bx) % by;
        const int k = b / (bx * by);
        const int x1 = std::min((i + 1) * k_Block, g.nx - 1);
        const int y1 = std::min((j + 1) * k_Block, g.ny - 1);
        const int z1 = std::min((k + 1) * k_Block, g.nz - 1);
        for (int z = k * k_Block; z <= z1; ++z) {
            for (int y = j * k_Block; y <= y1; ++y) {
                for (int x = i * k_Block; x <= x1; ++x) {
                    float v = field.Eval(g.Point(x, y, z));
                    // Applies on both sides of zero, so a tiny negative value also becomes
                    // outside. Both ends of a crossed edge are then at least 1e-7 from zero, which
                    // keeps the divisor in pointOn from vanishing.
                    if (std::abs(v) < k_NoZero) v = k_NoZero;
                    g.values[g.Index(x, y, z)] = v;
                }
            }
        }
    }

    TriSurface out;
    std::unordered_map<uint64_t, int> edgePoint;
    edgePoint.reserve(1 << 20);
    const int64_t total = static_cast<int64_t>(g.nx) * g.ny * g.nz;
    auto pointOn = [&](int64_t a, int64_t b, eng::Vec3 pa, eng::Vec3 pb) {
        // Sorting the ends gives an edge the same key, and the same interpolation, from whichever
        // cube asks for it.
        if (a > b) {
            std::swap(a, b);
            std::swap(pa, pb);
        }
        // Unique because b is smaller than total. The product fits 64 bits while the grid has
        // fewer than 2^32 corners.
        const uint64_t key = static_cast<uint64_t>(a) * static_cast<uint64_t>(total) + static_cast<uint64_t>(b);
        auto it = edgePoint.find(key);
        if (it != edgePoint.end()) return it->second;
        const float va = g.values[a];
        const float vb = g.values[b];
        // Where the straight line between the samples crosses zero: -0.001 and 0.003 give t =
        // 0.25, a quarter of the way from a to b.
        const float t = va / (va - vb);
        out.points.push_back(pa + (pb - pa) * t);
        const int index = static_cast<int>(out.points.size()) - 1;
        edgePoint.emplace(key, index);
        return index;
    };
    // The corners may come in either order; the triangle is turned over when its normal points
    // against outward.
    auto emit = [&](int a, int b, int c, eng::Vec3 outward) {
        const eng::Vec3 n = glm::cross(out.points[b] - out.points[a], out.points[c] - out.points[a]);
        if (eng::Dot(n, outward) < 0.0f) std::swap(b, c);
        out.tris.push_back({a, b, c});
    };

    for (int b : nearList) {
        const int i = b % bx;
        const int j = (b / bx) % by;
        const int k = b / (bx * by);
        const int x1 = std::min((i + 1) * k_Block, g.nx - 1);
        const int y1 = std::min((j + 1) * k_Block, g.ny - 1);
        const int z1 = std::min((k + 1) * k_Block, g.nz - 1);
        // Cubes stop short of the end that the sampling included, so a cube belongs to one block
        // and is never emitted twice.
        for (int z = k * k_Block; z < z1; ++z) {
            for (int y = j * k_Block; y < y1; ++y) {
                for (int x = i * k_Block; x < x1; ++x) {
                    int64_t idx[8];
                    eng::Vec3 pos[8];
                    bool anyIn = false;
                    bool anyOut = false;
                    for (int c = 0; c < 8; ++c) {
                        const int cx = x + (c & 1), cy = y + ((c >> 1) & 1), cz = z + ((c >> 2) & 1);
                        idx[c] = g.Index(cx, cy, cz);
                        pos[c] = g.Point(cx, cy, cz);
                        (g.values[idx[c]] < 0.0f ? anyIn : anyOut) = true;
                    }
                    if (!anyIn || !anyOut) continue;
                    for (const auto& tet : k_Tets) {
                        int in[4], outs[4];
                        int nIn = 0, nOut = 0;
                        for (int c : tet) (g.values[idx[c]] < 0.0f ? in[nIn++] : outs[nOut++]) = c;
                        if (nIn == 0 || nOut == 0) continue;
                        // Becomes nOut times the vector from the mean of the inside corners to the
                        // mean of the outside ones. With one corner inside and three outside, the
                        // inside one is subtracted three times.
                        eng::Vec3 outward(0.0f);
                        for (int q = 0; q < nOut; ++q) outward += pos[outs[q]];
                        for (int q = 0; q < nIn; ++q) outward -= pos[in[q]] * (static_cast<float>(nOut) / nIn);
                        auto on = [&](int a, int c) { return pointOn(idx[a], idx[c], pos[a], pos[c]); };
                        // One corner alone on its side: the surface cuts the three edges that
                        // leave it, which makes one triangle.
                        if (nIn == 1 || nOut == 1) {
                            const bool single = nIn == 1;
                            const int s = single ? in[0] : outs[0];
                            const int* others = single ? outs : in;
                            emit(on(s, others[0]), on(s, others[1]), on(s, others[2]), outward);
                        } else {
                            // Two corners on each side: four edges are cut. Successive points
                            // share a tetrahedron corner, so the four run around the quad and the
                            // diagonal from p0 to p2 splits it without a fold.
                            const int p0 = on(in[0], outs[0]);
                            const int p1 = on(in[0], outs[1]);
                            const int p2 = on(in[1], outs[1]);
                            const int p3 = on(in[1], outs[0]);
                            emit(p0, p1, p2, outward);
                            emit(p0, p2, p3, outward);
                        }
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace qm::chargen
