#pragma once
// The draws of one camera: gathered from the enabled renderers, culled, sorted and sent in batches,
// each batch one instanced call for like objects (same mesh, submesh and material, property blocks
// differing only in the shader's per-instance values). Engine internal.

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Bounds.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GpuProgram.h"

namespace eng {
class Material;
class Renderer;
class PropertySet;
class Shader;
}  // namespace eng

namespace eng::detail {

class RenderDevice;

struct DrawItem {
    GpuMesh* mesh = nullptr;
    int subMesh = 0;       // k_WholeMesh for every submesh at once
    int subMeshCount = 1;  // submeshes from `subMesh` on that the one call draws, laid in turn
    bool coarse = false;   // the mesh's coarse lists instead of its own
    int triangles = 0;
    Material* material = nullptr;
    Shader* shader = nullptr;
    GpuProgram* program = nullptr;
    const PropertySet* slotBlock = nullptr;
    const PropertySet* rendererBlock = nullptr;
    Mat4 model{1.0f};
    float distance = 0.0f;  // m from the camera, squared
    int queue = 0;
    int sortingOrder = 0;
    bool receiveShadows = true;
    bool instanceable = true;
};

// What every program of one camera's pass reads.
struct PassLighting {
    Mat4 viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec3 sunDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    Vec3 sunColor{0.0f};                   // linear, times intensity
    Mat4 shadowMatrix{1.0f};
    float shadowStrength = 0.0f;
    Vec3 ambientSky{0.0f};
    Vec3 ambientGround{0.0f};
    std::vector<Vec4> pointPositions;  // xyz position, w range
    std::vector<Vec4> pointColors;     // linear, times intensity
    uint64_t stamp = 0;                // one number per pass, so each program is set up once
};

inline constexpr int k_WholeMesh = -1;

// What a pass takes from the candidates.
struct PassFilter {
    bool shadowPass = false;  // the shadow casters instead of what the camera shows
    float minCaster = 0.0f;   // m; a caster whose box is smaller on every side throws no shadow worth a call
    // Metres of distance per metre of a mesh's coarse cube beyond which the coarse lists stand in
    // for the mesh (0: never). The shadow pass takes them wherever they exist.
    float coarseAt = 0.0f;
};

// A run of like items sent by one call, and where its instances start in the instance buffer.
struct Batch {
    size_t first = 0;
    size_t count = 0;
    size_t offsetBytes = 0;
};

// What drawing lays out on the way, kept from frame to frame so that a frame allocates nothing.
struct DrawScratch {
    std::vector<Batch> batches;
    std::vector<float> data;
};

// The index range an item draws.
GpuSubMesh RangeOf(const DrawItem& item);

struct Candidate {
    Renderer* renderer = nullptr;
    Bounds bounds;
};

// The shown renderers on the mask's layers, into `candidates`; the others count as culled.
void GatherCandidates(uint32_t cullingMask, FrameStats& stats, std::vector<Candidate>& candidates);
// Draw items of the candidates inside the frustum. A shadow caster is one item for all its
// submeshes where its mesh allows, since the shadow pass draws depth alone. Neighbouring submeshes
// of one renderer with the same material and the same slot values are one item; an empty submesh
// is none.
void MakeItems(const std::vector<Candidate>& candidates, const Frustum& frustum, Vec3 eye, const PassFilter& filter,
               FrameStats& stats, std::vector<DrawItem>& items);
void SortItems(std::vector<DrawItem>& items);
// The order that lets shadow casters of one mesh share a call.
void SortCasters(std::vector<DrawItem>& casters);
// Sends the items (already sorted) in batches and counts them.
void DrawItems(const std::vector<DrawItem>& items, const PassLighting& lighting, RenderDevice& device, bool shadowPass,
               FrameStats& stats, DrawScratch& scratch);

}  // namespace eng::detail
