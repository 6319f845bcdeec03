/*
 * Collects vertices, normals, texture coordinates and triangle indices for one mesh, then hands
 * them over in ToMesh. Each shape call appends to the same vertex lists and offsets its indices by
 * the vertex count it found on entry, so shapes can be added in any order and number. The submesh
 * argument picks the index list without a range check and must be 0 to 2. Tube and Blob wind their
 * triangles alike, with the cross product of the first two edges pointing outwards.
 */
#include "game/body/anatomy/AnatomyBuf.h"

#include <cmath>

#include "engine/math/Noise.h"
#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"

namespace qm {

namespace {

constexpr float k_TubeEndBulge = 0.35f;  // share of the radius an end cap stands out

// Expects a unit vector and returns a unit vector square to it. Within about 26 degrees of
// vertical (|y| of 0.9 or more) the cross product with up would shrink towards zero, so right is
// used instead.
eng::Vec3 Across(eng::Vec3 t) {
    return std::fabs(t.y) < 0.9f ? eng::Normalized(eng::Cross(t, eng::k_Up))
                                 : eng::Normalized(eng::Cross(t, eng::k_Right));
}

}  // namespace

void AnatomyBuf::Tube(int sub, std::span<const eng::Vec3> path, const Radius& radius, int sides, const Texture& texture,
                      float flat) {
    const size_t count = path.size();
    if (count < 2 || sides < 3) return;
    auto& list = tris[static_cast<size_t>(sub)];
    const auto first = static_cast<uint32_t>(pos.size());
    // Each ring repeats its first vertex at the end, because the seam needs both u = 0 and u = 1.
    // With 11 points and 8 sides that makes 99 ring vertices plus 2 cap centres.
    const auto ring = static_cast<uint32_t>(sides + 1);
    eng::Vec3 n = Across(eng::Normalized(path[1] - path[0]));
    float along = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        eng::Vec3 tangent;
        if (i == 0)
            tangent = path[1] - path[0];
        else if (i + 1 == count)
            tangent = path[count - 1] - path[count - 2];
        else
            tangent = path[i + 1] - path[i - 1];
        tangent = eng::Normalized(tangent);
        // The last ring's normal is flattened into the new ring's plane rather than chosen afresh,
        // which keeps the tube from twisting between rings. If it nearly coincides with the new
        // tangent nothing is left of it, and a new one is taken.
        n = n - tangent * eng::Dot(n, tangent);
        n = eng::LengthSquared(n) > 1e-8f ? eng::Normalized(n) : eng::Normalized(eng::Cross(tangent, eng::k_Up));
        const eng::Vec3 b = eng::Cross(tangent, n);
        if (i > 0) along += eng::Length(path[i] - path[i - 1]);
        const float r = radius(static_cast<int>(i));
        for (int j = 0; j <= sides; ++j) {
            const float a = 2.0f * eng::k_Pi * static_cast<float>(j) / static_cast<float>(sides);
            const eng::Vec3 d = n * std::cos(a) + b * (flat * std::sin(a));
            pos.push_back(path[i] + d * r);
            nrm.push_back(eng::Normalized(d));
            uv.push_back(texture(static_cast<float>(j) / static_cast<float>(sides), along));
        }
    }
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const uint32_t r0 = first + i * ring;
        const uint32_t r1 = r0 + ring;
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j)
            list.insert(list.end(), {r0 + j, r0 + j + 1, r1 + j, r0 + j + 1, r1 + j + 1, r1 + j});
    }
    // The caps reuse the end rings and add one raised centre each. They face opposite ways, hence
    // the swapped index order.
    for (int end = 0; end < 2; ++end) {
        const size_t i = end == 0 ? 0 : count - 1;
        const eng::Vec3 d =
            end == 0 ? eng::Normalized(path[0] - path[1]) : eng::Normalized(path[count - 1] - path[count - 2]);
        const auto centre = static_cast<uint32_t>(pos.size());
        pos.push_back(path[i] + d * (k_TubeEndBulge * radius(static_cast<int>(i))));
        nrm.push_back(d);
        uv.push_back(texture(0.5f, end == 0 ? 0.0f : along));
        const uint32_t r = first + static_cast<uint32_t>(i) * ring;
        for (uint32_t k = 0; k < static_cast<uint32_t>(sides); ++k) {
            if (end == 0)
                list.insert(list.end(), {centre, r + k + 1, r + k});
            else
                list.insert(list.end(), {centre, r + k, r + k + 1});
        }
    }
}

void AnatomyBuf::Blob(int sub, eng::Vec3 centre, eng::Vec3 radii, const eng::Quat& rot, const Texture& texture,
                      float lumpiness, int seed, int rings, int sides) {
    if (rings < 1 || sides < 3) return;
    const auto first = static_cast<uint32_t>(pos.size());
    // Shifts the noise lookup so that each seed gives other lumps: seed 3 gives 38.97, wrapped to
    // about 1.97.
    const float o = std::fmod(static_cast<float>(seed) * 12.9898f, 37.0f);
    // Floored only for the division in the normals; the positions use the radii as given.
    const eng::Vec3 rr(std::max(radii.x, 0.0001f), std::max(radii.y, 0.0001f), std::max(radii.z, 0.0001f));
    for (int i = 0; i <= rings; ++i) {
        const float phi = eng::k_Pi * static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j <= sides; ++j) {
            const float theta = 2.0f * eng::k_Pi * static_cast<float>(j) / static_cast<float>(sides);
            const eng::Vec3 s(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            float k = 1.0f;
            // The noise is looked up from the sine and cosine of the angles, so both ends of the
            // seam and all vertices at a pole move alike and no crack opens. A noise of 0.5 keeps
            // the radius; 1.0 at lumpiness 0.22 makes it 1.11 times as large.
            if (lumpiness > 0.0f) {
                const float noise =
                    eng::PerlinNoise(0.6f * std::cos(phi) + o + 1.7f * std::sin(phi) * std::cos(theta),
                                     0.5f * o + 1.7f * std::sin(phi) * std::sin(theta) - 0.5f * std::cos(phi));
                k = 1.0f + lumpiness * (noise - 0.5f);
            }
            pos.push_back(centre + rot * (radii * s * k));
            nrm.push_back(rot * eng::Normalized(eng::Vec3(s.x / rr.x, s.y / rr.y, s.z / rr.z)));
            uv.push_back(texture(static_cast<float>(j) / static_cast<float>(sides),
                                 static_cast<float>(i) / static_cast<float>(rings)));
        }
    }
    auto& list = tris[static_cast<size_t>(sub)];
    const auto row = static_cast<uint32_t>(sides + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(rings); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            const uint32_t a = first + i * row + j;
            const uint32_t c = a + row;
            list.insert(list.end(), {a, a + 1, c + 1, a, c + 1, c});
        }
    }
}

void AnatomyBuf::Raw(int sub, std::span<const eng::Vec3> p, std::span<const eng::Vec3> n, std::span<const uint32_t> t,
                     const Texture& texture) {
    // The shell brings no texture coordinates, so they are projected from the position. Missing
    // normals become zero, and an incomplete last triple of indices is dropped.
    const auto first = static_cast<uint32_t>(pos.size());
    for (size_t i = 0; i < p.size(); ++i) {
        pos.push_back(p[i]);
        nrm.push_back(i < n.size() ? n[i] : eng::Vec3(0.0f));
        uv.push_back(texture(2.0f * p[i].z + 3.0f * p[i].x, p[i].y));
    }
    auto& list = tris[static_cast<size_t>(sub)];
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        if (t[k] >= p.size() || t[k + 1] >= p.size() || t[k + 2] >= p.size()) continue;  // a broken shell triangle
        list.insert(list.end(), {first + t[k], first + t[k + 1], first + t[k + 2]});
    }
}

std::shared_ptr<eng::Mesh> AnatomyBuf::ToMesh(const std::string& name) const {
    if (pos.empty()) return nullptr;
    auto mesh = eng::Mesh::Create(name);
    // 16-bit indices reach no further than 65535, so larger meshes switch before any triangles are
    // set.
    if (pos.size() > 65000) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetVertices(pos);
    mesh->SetNormals(nrm);
    mesh->SetUVs(uv);
    mesh->SetSubMeshCount(static_cast<int>(tris.size()));
    // Empty lists are set too, so that submesh numbers keep matching the material list.
    for (size_t s = 0; s < tris.size(); ++s) mesh->SetTriangles(tris[s], static_cast<int>(s));
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace qm
