/*
 * Makes a character's body and head meshes from its shape field. The surface is meshed finely,
 * evened out, cut along the material boundaries and then along the neck plane; after that its
 * points get normals and weights, and its triangles are dealt out to part and submesh. The dealing
 * relies on both cuts: a triangle must lie wholly on one side of the neck, and its points tell its
 * material.
 */
#include "content/characters/gen/CharacterBake.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "content/characters/gen/Polygonize.h"
#include "content/characters/gen/Remesher.h"
#include "engine/math/Scalar.h"

namespace qm::chargen {
namespace {

constexpr float k_FineCell = 0.0036f;  // m; fine enough to keep the fingers and the lips apart
constexpr int k_Rounds = 4;            // passes that even the triangles out

// A material that the part has no submesh for goes to submesh 0, which is skin in both lists.
template <size_t N>
int SubOf(const std::array<Stuff, N>& stuffs, Stuff s) {
    for (size_t i = 0; i < N; ++i) {
        if (stuffs[i] == s) return static_cast<int>(i);
    }
    return 0;
}

// Wraps the texture round the vertical axis: straight ahead (+z) gives u = 0.5, and u jumps
// between 0 and 1 at the back. A height of 0.9 m gives v = 0.5.
eng::Vec2 Wrap(eng::Vec3 p) { return {std::atan2(p.x, p.z) / (2.0f * eng::k_Pi) + 0.5f, p.y / 1.8f}; }

}  // namespace

BakedCharacterData BakeCharacter(Figure figure, BakeStats* stats) {
    const auto start = std::chrono::steady_clock::now();
    BakedCharacterData out;
    out.figure = figure;
    CharacterShape shape = MakeCharacterShape(figure);
    BindLayers(shape);
    out.rig = shape.rig;
    out.skinTone = figure == Figure::Man ? std::array<float, 4>{0.86f, 0.68f, 0.58f, 1.0f}
                                         : std::array<float, 4>{0.9f, 0.72f, 0.63f, 1.0f};

    TriSurface fine = Polygonize(shape.field, k_FineCell);
    // Counted here because the surface is moved into the remesher next.
    if (stats) stats->fineTriangles = static_cast<int>(fine.tris.size());
    Remesher remesher(
        shape.field, [&shape](eng::Vec3 p) { return shape.EdgeSize(p); }, std::move(fine));
    remesher.Run(k_Rounds);
    remesher.SplitAtBoundaries([&shape](eng::Vec3 p) { return static_cast<int>(shape.StuffAt(p)); });
    // Cuts only near the neck; the check further down stops the bake if a triangle crosses the
    // plane elsewhere.
    remesher.SplitAtPlaneY(shape.seamY, [&shape](eng::Vec3 p) { return shape.NearNeck(p); });
    std::vector<int> kinds;
    const TriSurface surface = remesher.Result(&kinds);

    // Every point once: the seam's points go to both parts with the same values.
    const size_t n = surface.points.size();
    std::vector<eng::Vec3> normals(n);
    std::vector<Influences> weights(n);
    for (size_t i = 0; i < n; ++i) {
        normals[i] = shape.field.Normal(surface.points[i]);
        weights[i] = Weigh(shape, surface.points[i]);
    }

    // -1 marks a point the part does not have yet. A seam point ends up with an index in each
    // list.
    std::vector<int> bodyIndex(n, -1);
    std::vector<int> headIndex(n, -1);
    out.body.subs.resize(k_BodyStuffs.size());
    out.head.subs.resize(k_HeadStuffs.size());
    for (const auto& t : surface.tris) {
        const eng::Vec3 centre =
            (surface.points[static_cast<size_t>(t[0])] + surface.points[static_cast<size_t>(t[1])] +
             surface.points[static_cast<size_t>(t[2])]) /
            3.0f;
        const bool isHead = centre.y > shape.seamY;
        for (int v : t) {
            const float y = surface.points[static_cast<size_t>(v)].y - shape.seamY;
            // Points on the seam may be off by a micrometre through rounding.
            if (isHead ? y < -1e-6f : y > 1e-6f) {
                std::fprintf(stderr, "character bake: a triangle crosses the neck plane away from the neck\n");
                std::abort();
            }
        }
        BakedPartData& part = isHead ? out.head : out.body;
        std::vector<int>& index = isHead ? headIndex : bodyIndex;
        // A triangle is of the kind of its points off the material boundaries.
        int kind = -1;
        for (int v : t) {
            if (kinds[static_cast<size_t>(v)] >= 0) kind = kinds[static_cast<size_t>(v)];
        }
        // With all three points on boundaries there is no kind to go by, so the shape is asked at
        // the centre.
        const Stuff stuff = kind >= 0 ? static_cast<Stuff>(kind) : shape.StuffAt(centre);
        const int sub = isHead ? SubOf(k_HeadStuffs, stuff) : SubOf(k_BodyStuffs, stuff);
        for (int v : t) {
            const size_t vi = static_cast<size_t>(v);
            // The first use copies the point and later uses repeat its index: triangles (5, 6, 7)
            // and (6, 7, 8) become (0, 1, 2) and (1, 2, 3).
            if (index[vi] < 0) {
                index[vi] = static_cast<int>(part.pos.size());
                part.pos.push_back(surface.points[vi]);
                part.nrm.push_back(normals[vi]);
                part.uv.push_back(Wrap(surface.points[vi]));
                part.weights.push_back(weights[vi]);
            }
            part.subs[static_cast<size_t>(sub)].push_back(static_cast<uint32_t>(index[vi]));
        }
    }
    if (stats) stats->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

}  // namespace qm::chargen
