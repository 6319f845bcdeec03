#pragma once
// The uploaded form of a mesh: one vertex buffer holding each attribute array in turn, one index
// buffer holding the submeshes in turn, and a vertex array that binds them. Engine internal.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace eng {
class Mesh;
}

namespace eng::detail {

// Vertex attribute slots shared by every shader.
enum AttributeSlot : GLuint {
    k_AttrPosition = 0,
    k_AttrNormal = 1,
    k_AttrUV = 2,
    k_AttrColor = 3,
    k_AttrInstanceModel = 4,  // four columns: 4..7
    k_AttrInstanceValue = 8,  // up to four per-instance values: 8..11
};
inline constexpr int k_MaxInstancedValues = 4;

struct GpuSubMesh {
    GLenum mode = GL_TRIANGLES;
    GLsizei count = 0;
    size_t offset = 0;  // bytes into the index buffer
};

struct GpuMesh {
    GpuMesh();
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    size_t vertexBytes = 0;
    size_t indexBytes = 0;
    uint64_t version = 0;
    uint64_t generation = 0;
    bool hasNormals = false;
    bool hasColors = false;
    std::vector<GpuSubMesh> subMeshes;
    // Every submesh in one range, for a pass that needs no materials; a count of 0 when some
    // submesh is not made of triangles.
    GpuSubMesh whole;
    // The mesh's coarse lists, one per submesh, and all of them in one range; empty without them.
    std::vector<GpuSubMesh> coarseSubMeshes;
    GpuSubMesh wholeCoarse;
};

// The mesh's buffers, uploaded again when the mesh changed since the last call. Nothing for a mesh
// without vertices.
GpuMesh* Upload(const Mesh& mesh);

}  // namespace eng::detail
