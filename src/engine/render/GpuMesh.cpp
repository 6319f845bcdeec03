/*
 * Turns a Mesh into OpenGL buffers and keeps them in step with it. Upload is the way in: it
 * creates or replaces the GpuMesh, compares versions, and on a difference packs first the vertices
 * and then the indices into byte arrays and sends them. Both steps bind the mesh's vertex array,
 * and Upload unbinds it at the end. The generation number ties the GL names to the context that
 * made them.
 */
#include "engine/render/GpuMesh.h"

#include <cstring>

#include "engine/render/GlContext.h"
#include "engine/render/Mesh.h"

namespace eng::detail {

GpuMesh::GpuMesh() : generation(GlContext::Generation()) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
}

// A newer context may have handed out the same numbers, so deleting by old ones could destroy
// another mesh's objects.
GpuMesh::~GpuMesh() {
    // Buffers of a context that has closed went with it.
    if (generation != GlContext::Generation()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
}

namespace {

template <class T>
void Append(std::vector<uint8_t>& bytes, const std::vector<T>& values) {
    const size_t at = bytes.size();
    bytes.resize(at + values.size() * sizeof(T));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!values.empty()) std::memcpy(bytes.data() + at, values.data(), values.size() * sizeof(T));
}

// A dynamic mesh of the same size is rewritten in place; anything else gets fresh storage.
void Fill(GLenum target, size_t& capacity, const std::vector<uint8_t>& bytes, bool dynamic) {
    // The test is for equal size, not for fit, so a dynamic mesh that shrinks also gets new
    // storage.
    if (dynamic && capacity == bytes.size()) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
        return;
    }
    glBufferData(target, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    capacity = bytes.size();
}

// The arrays lie end to end, not interleaved. With 100 vertices and all four arrays, positions
// start at byte 0, normals at 1200, UVs at 2400 and colours at 3200; an absent array takes no
// room, so the next one moves up.
void UploadVertices(GpuMesh& gpu, const Mesh& mesh) {
    const size_t n = static_cast<size_t>(mesh.VertexCount());
    std::vector<uint8_t> bytes;
    bytes.reserve(n * (sizeof(Vec3) * 2 + sizeof(Vec2) + sizeof(Color32)));
    Append(bytes, mesh.Vertices());
    const size_t normalAt = bytes.size();
    Append(bytes, mesh.Normals());
    const size_t uvAt = bytes.size();
    Append(bytes, mesh.UVs());
    const size_t colorAt = bytes.size();
    Append(bytes, mesh.Colors());

    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    Fill(GL_ARRAY_BUFFER, gpu.vertexBytes, bytes, mesh.IsDynamic());
    glEnableVertexAttribArray(k_AttrPosition);
    glVertexAttribPointer(k_AttrPosition, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Missing arrays fall back to the constant attribute values the draw sets.
    auto bind = [](GLuint slot, bool present, GLint size, GLenum type, GLboolean normalised, size_t offset) {
        if (!present) {
            // The vertex array remembers the previous upload, so an array the mesh has since lost
            // must be switched off here.
            glDisableVertexAttribArray(slot);
            return;
        }
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, type, normalised, 0, reinterpret_cast<const void*>(offset));
    };
    gpu.hasNormals = !mesh.Normals().empty();
    gpu.hasColors = !mesh.Colors().empty();
    bind(k_AttrNormal, gpu.hasNormals, 3, GL_FLOAT, GL_FALSE, normalAt);
    bind(k_AttrUV, !mesh.UVs().empty(), 2, GL_FLOAT, GL_FALSE, uvAt);
    bind(k_AttrColor, gpu.hasColors, 4, GL_UNSIGNED_BYTE, GL_TRUE, colorAt);
}

// Appends indices to the buffer as one range.
GpuSubMesh AppendRange(std::vector<uint8_t>& bytes, const std::vector<uint32_t>& indices, MeshTopology topology,
                       bool wide) {
    const size_t indexSize = wide ? 4 : 2;
    GpuSubMesh range;
    range.mode = topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES;
    range.count = static_cast<GLsizei>(indices.size());
    range.offset = bytes.size();
    bytes.resize(bytes.size() + indices.size() * indexSize);
    uint8_t* out = bytes.data() + range.offset;
    for (uint32_t index : indices) {
        if (wide) {
            std::memcpy(out, &index, 4);
        } else {
            // The cast keeps the low 16 bits: 65535 is the highest index that survives, and 65536
            // would become 0.
            const auto narrow = static_cast<uint16_t>(index);
            std::memcpy(out, &narrow, 2);
        }
        out += indexSize;
    }
    return range;
}

// Two triangle submeshes of 6 and 3 narrow indices get byte offsets 0 and 12, and the whole range
// counts 9; coarse lists would then start at byte 18.
void UploadIndices(GpuMesh& gpu, const Mesh& mesh) {
    const bool wide = mesh.GetIndexFormat() == IndexFormat::UInt32;
    const size_t indexSize = wide ? 4 : 2;
    std::vector<uint8_t> bytes;
    gpu.subMeshes.clear();
    gpu.coarseSubMeshes.clear();
    gpu.whole = GpuSubMesh{};
    gpu.wholeCoarse = GpuSubMesh{};
    bool allTriangles = true;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const SubMesh& sub = mesh.GetSubMesh(s);
        gpu.subMeshes.push_back(AppendRange(bytes, sub.indices, sub.topology, wide));
        allTriangles = allTriangles && sub.topology == MeshTopology::Triangles;
    }
    // The submeshes lie one after another, so together they are one range from the start; the
    // coarse lists follow them the same way.
    if (allTriangles) gpu.whole.count = static_cast<GLsizei>(bytes.size() / indexSize);
    if (mesh.CoarseCell() > 0.0f) {
        const size_t first = bytes.size();
        for (int s = 0; s < mesh.SubMeshCount(); ++s) {
            gpu.coarseSubMeshes.push_back(AppendRange(bytes, mesh.GetSubMesh(s).coarse, MeshTopology::Triangles, wide));
        }
        if (allTriangles) {
            gpu.wholeCoarse.offset = first;
            gpu.wholeCoarse.count = static_cast<GLsizei>((bytes.size() - first) / indexSize);
        }
    }
    gpu.indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The element buffer binding is stored in the vertex array, so the vertex array has to be
    // bound first.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    Fill(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBytes, bytes, mesh.IsDynamic());
}

}  // namespace

GpuMesh* Upload(const Mesh& mesh) {
    if (mesh.VertexCount() == 0) return nullptr;
    GpuMesh* gpu = mesh.Gpu();
    if (!gpu || gpu->generation != GlContext::Generation()) {
        mesh.SetGpu(std::make_unique<GpuMesh>());
        gpu = mesh.Gpu();
    }
    // A new GpuMesh starts at version 0, so the mesh's own version must differ from 0 for the
    // first upload to happen.
    if (gpu->version == mesh.Version()) return gpu;
    UploadVertices(*gpu, mesh);
    UploadIndices(*gpu, mesh);
    // Left bound, this vertex array would take on the next element buffer that anyone binds.
    glBindVertexArray(0);
    gpu->version = mesh.Version();
    return gpu;
}

}  // namespace eng::detail
