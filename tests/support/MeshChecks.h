#pragma once
// Quality checks of triangle meshes shared by the body tests: whether a surface is closed, where it
// has T-junctions, how long its edges are. Positions closer than a tenth of a millimetre count as
// one point, so that separate parts meeting on a seam (a body and its head) are checked as one.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "engine/math/Vector.h"

namespace qm::test {

struct MeshChecks {
    static constexpr float k_Weld = 1e4f;  // per m: a tenth of a millimetre

    using Point = std::tuple<int64_t, int64_t, int64_t>;
    using Edge = std::pair<Point, Point>;

    struct Surface {
        std::span<const eng::Vec3> pos;
        std::span<const std::vector<uint32_t>> lists;
    };

    static Point Key(eng::Vec3 p) {
        return {std::llround(p.x * k_Weld), std::llround(p.y * k_Weld), std::llround(p.z * k_Weld)};
    }
    static eng::Vec3 FromKey(const Point& k) {
        return eng::Vec3(static_cast<float>(std::get<0>(k)), static_cast<float>(std::get<1>(k)),
                         static_cast<float>(std::get<2>(k))) /
               k_Weld;
    }

    // How many triangles use each welded edge, over all the given surfaces. Triangles that collapse
    // to a line or a point after welding are left out.
    static std::map<Edge, int> EdgeUse(std::span<const Surface> surfaces) {
        std::map<Edge, int> use;
        for (const Surface& s : surfaces) {
            for (const auto& list : s.lists) {
                for (size_t k = 0; k + 2 < list.size(); k += 3) {
                    const Point p[3] = {Key(s.pos[list[k]]), Key(s.pos[list[k + 1]]), Key(s.pos[list[k + 2]])};
                    if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) continue;
                    for (int e = 0; e < 3; ++e) {
                        Point a = p[e];
                        Point b = p[(e + 1) % 3];
                        if (b < a) std::swap(a, b);
                        ++use[{a, b}];
                    }
                }
            }
        }
        return use;
    }

    // Edges used by one triangle only: the border of an open surface.
    static std::vector<Edge> OpenEdges(std::span<const Surface> surfaces) {
        std::vector<Edge> open;
        for (const auto& [edge, count] : EdgeUse(surfaces))
            if (count == 1) open.push_back(edge);
        return open;
    }
    // Edges shared by more than two triangles.
    static int OverusedEdges(std::span<const Surface> surfaces) {
        int n = 0;
        for (const auto& [edge, count] : EdgeUse(surfaces)) n += count > 2 ? 1 : 0;
        return n;
    }

    // Open edges that have the end of another open edge inside them: one side of a seam was split
    // where the other was not.
    static int TJunctions(std::span<const Surface> surfaces) {
        const std::vector<Edge> open = OpenEdges(surfaces);
        std::vector<Point> ends;
        for (const Edge& e : open) {
            ends.push_back(e.first);
            ends.push_back(e.second);
        }
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        int count = 0;
        for (const Edge& e : open) {
            const eng::Vec3 a = FromKey(e.first);
            const eng::Vec3 b = FromKey(e.second);
            const eng::Vec3 d = b - a;
            const float len2 = eng::LengthSquared(d);
            for (const Point& q : ends) {
                if (q == e.first || q == e.second) continue;
                const eng::Vec3 p = FromKey(q);
                const float t = eng::Dot(p - a, d) / len2;
                if (t <= 0.0f || t >= 1.0f) continue;
                if (eng::Length(a + d * t - p) < 2.0f / k_Weld) ++count;
            }
        }
        return count;
    }

    static float MaxEdgeLength(const Surface& s) {
        float longest = 0.0f;
        for (const auto& list : s.lists)
            for (size_t k = 0; k + 2 < list.size(); k += 3)
                for (int e = 0; e < 3; ++e)
                    longest = std::max(longest, eng::Length(s.pos[list[k + static_cast<size_t>(e)]] -
                                                            s.pos[list[k + static_cast<size_t>((e + 1) % 3)]]));
        return longest;
    }
};

}  // namespace qm::test
