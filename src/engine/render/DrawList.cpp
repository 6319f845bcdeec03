/*
 * Turns the enabled renderers into instanced OpenGL draw calls. GatherCandidates filters by layer,
 * MakeItems culls the candidates against a frustum and makes draw items, SortItems or SortCasters
 * puts items that can share a call side by side, and DrawItems cuts the list into batches, fills
 * the instance buffer and issues the calls. Sorting has to come before DrawItems, since a batch
 * takes in only neighbours. The shadow pass takes the same path but sends matrices alone and draws
 * with the device's depth program.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"

namespace eng::detail {

namespace {

constexpr size_t k_MaxBatch = 4096;  // objects per instanced call

// The range is tested before the shift, which is undefined for a negative count or one of 32 and
// up. Layer 3 tests the bit of value 8.
bool OnMask(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

// Whether the renderer's blocks leave the item free to share a call: every value they set must
// travel per instance.
bool BlocksInstanceable(const Shader& shader, const PropertySet* slot, const PropertySet& renderer) {
    // A batch sets its ordinary uniforms once, from its first item, so a block value that is not
    // instanced would spread to every other object in the call. An empty block passes, as all_of
    // over nothing is true.
    auto perInstance = [&shader](const PropertySet& set) {
        return std::all_of(set.Values().begin(), set.Values().end(),
                           [&shader](const PropertyValue& v) { return shader.IsInstanced(v.id); });
    };
    return perInstance(renderer) && (!slot || perInstance(*slot));
}

// The nearest setting wins: slot block, renderer block, material, globals, then the shader's
// defaults. Null means that none of them has the value.
const PropertyValue* Resolve(int id, const DrawItem& item) {
    if (item.slotBlock) {
        if (const PropertyValue* v = item.slotBlock->Find(id)) return v;
    }
    if (item.rendererBlock) {
        if (const PropertyValue* v = item.rendererBlock->Find(id)) return v;
    }
    if (const PropertyValue* v = item.material->Find(id)) return v;
    if (const PropertyValue* v = Shader::Globals().Find(id)) return v;
    return item.shader->Defaults().Find(id);
}

bool SameBatch(const DrawItem& a, const DrawItem& b) {
    // The blocks need no comparison here: an instanceable item carries all its block values per
    // instance.
    if (!a.instanceable || !b.instanceable) return false;
    return a.mesh == b.mesh && a.subMesh == b.subMesh && a.subMeshCount == b.subMeshCount && a.coarse == b.coarse &&
           a.material == b.material && a.receiveShadows == b.receiveShadows;
}

// Depth depends on the geometry alone, so casters with different materials may share a call.
bool SameShadowBatch(const DrawItem& a, const DrawItem& b) {
    return a.mesh == b.mesh && a.subMesh == b.subMesh && a.subMeshCount == b.subMeshCount && a.coarse == b.coarse;
}

bool SameSlotValues(const PropertySet* a, const PropertySet* b) {
    // A null block matches only another null one; sets are compared by value, so two slots with
    // equal blocks can still join.
    if (a == nullptr || b == nullptr) return a == b;
    return *a == *b;
}

// Whether slot `next` draws in the same call as the run that starts at `first`: the same material
// and slot values, triangles in both, and coarse lists for both or for neither.
bool JoinsRun(Renderer& renderer, const Mesh& mesh, const GpuMesh& gpu, int first, int next) {
    if (renderer.GetMaterial(first) != renderer.GetMaterial(next)) return false;
    if (!SameSlotValues(renderer.SlotBlock(first), renderer.SlotBlock(next))) return false;
    if (mesh.GetSubMesh(first).topology != MeshTopology::Triangles ||
        mesh.GetSubMesh(next).topology != MeshTopology::Triangles) {
        return false;
    }
    // A run is drawn from one list, coarse or full, chosen by its first slot. Mixing slots with
    // and without a coarse list would make RangeOf index past the coarse ones.
    const size_t coarse = gpu.coarseSubMeshes.size();
    return (static_cast<size_t>(first) < coarse) == (static_cast<size_t>(next) < coarse);
}

int Triangles(const SubMesh& sub, bool coarse) {
    if (coarse) return static_cast<int>(sub.coarse.size() / 3);
    return sub.topology == MeshTopology::Triangles ? static_cast<int>(sub.indices.size() / 3) : 0;
}

// The caster as one depth draw of its whole mesh, when every slot would draw and the mesh has the
// range for it.
std::optional<DrawItem> WholeCaster(Renderer& renderer, const Mesh& mesh, GpuMesh& gpu, int slots) {
    // With fewer materials than submeshes some parts are not drawn, and the whole-mesh range would
    // give them a shadow all the same.
    if (gpu.whole.count == 0 || slots != mesh.SubMeshCount() || slots == 0) return std::nullopt;
    DrawItem item;
    item.coarse = gpu.wholeCoarse.count > 0;
    for (int s = 0; s < slots; ++s) {
        Material* material = renderer.GetMaterial(s);
        Shader* shader = material ? material->GetShader().get() : nullptr;
        // One slot without a shader gives up the whole-mesh draw; MakeItems then goes slot by slot
        // and counts that one as skipped.
        if (!shader) return std::nullopt;
        // The first slot's material and shader stand for the item. The shader must be set even for
        // a depth draw, because DrawItems asks the first item of each batch for its instanced
        // properties.
        if (!item.shader) {
            item.material = material;
            item.shader = shader;
        }
        item.triangles += Triangles(mesh.GetSubMesh(s), item.coarse);
    }
    item.mesh = &gpu;
    item.subMesh = k_WholeMesh;
    return item;
}

// Whether a submesh draws coarse at a squared distance.
bool UseCoarse(const Mesh& mesh, const GpuMesh& gpu, int subMesh, float distanceSquared, const PassFilter& filter) {
    if (static_cast<size_t>(subMesh) >= gpu.coarseSubMeshes.size()) return false;
    if (filter.shadowPass) return true;
    // The switch distance grows with the cube size: cubes of 0.03 m and a coarseAt of 500 give 15
    // m, so a squared distance above 225 draws coarse. Squares spare the root. A coarseAt of 0
    // keeps full detail outside the shadow pass.
    const float beyond = mesh.CoarseCell() * filter.coarseAt;
    return filter.coarseAt > 0.0f && distanceSquared > beyond * beyond;
}

// Extents are half sizes: a largest extent of 0.4 gives a side of 0.8.
float LargestSide(const Bounds& box) { return 2.0f * std::max({box.extents.x, box.extents.y, box.extents.z}); }

void SetUniform(const ProgramUniform& uniform, const PropertyValue* value, RenderDevice& device) {
    if (uniform.textureUnit >= 0) {
        GLuint name = 0;
        // A missing texture or a name of 0 falls back to white, so the unit does not keep what an
        // earlier draw bound.
        if (value && value->type == PropertyType::Texture && value->texture) name = value->texture->BindName();
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(uniform.textureUnit));
        glBindTexture(GL_TEXTURE_2D, name ? name : device.WhiteTexture());
        return;
    }
    // Uniforms keep their values inside the program, so a property without a value is still
    // written, as zeros or as the identity for a matrix; otherwise the last object's value would
    // show through.
    const Vec4 v = value ? value->ShaderVector() : Vec4(0.0f);
    switch (uniform.type) {
        case GL_FLOAT:
            glUniform1f(uniform.location, v.x);
            break;
        case GL_FLOAT_VEC2:
            glUniform2f(uniform.location, v.x, v.y);
            break;
        case GL_FLOAT_VEC3:
            glUniform3f(uniform.location, v.x, v.y, v.z);
            break;
        case GL_FLOAT_VEC4:
            glUniform4f(uniform.location, v.x, v.y, v.z, v.w);
            break;
        case GL_INT:
        case GL_BOOL:
            glUniform1i(uniform.location, static_cast<GLint>(v.x));
            break;
        case GL_FLOAT_MAT4: {
            const Mat4 m = value && value->type == PropertyType::Matrix ? value->matrix : Mat4(1.0f);
            glUniformMatrix4fv(uniform.location, 1, GL_FALSE, &m[0][0]);
            break;
        }
        default:
            break;
    }
}

void SetPassUniforms(GpuProgram& program, const PassLighting& lighting) {
    // The program object remembers its uniforms, so one upload per stamp is enough however many
    // batches use it. Lighting that changes must come with a new stamp, or programs already marked
    // keep the old values. The program must be the current one when this runs.
    if (program.frameStamp == lighting.stamp) return;
    program.frameStamp = lighting.stamp;
    const EngineUniforms& e = program.engine;
    glUniformMatrix4fv(e.viewProjection, 1, GL_FALSE, &lighting.viewProjection[0][0]);
    glUniform3fv(e.cameraPosition, 1, &lighting.cameraPosition[0]);
    glUniform3fv(e.sunDirection, 1, &lighting.sunDirection[0]);
    glUniform3fv(e.sunColor, 1, &lighting.sunColor[0]);
    glUniformMatrix4fv(e.shadowMatrix, 1, GL_FALSE, &lighting.shadowMatrix[0][0]);
    glUniform3fv(e.ambientSky, 1, &lighting.ambientSky[0]);
    glUniform3fv(e.ambientGround, 1, &lighting.ambientGround[0]);
    const auto points = static_cast<GLsizei>(lighting.pointPositions.size());
    glUniform1i(e.pointCount, points);
    // An empty list has no first element to point at, so only the count is sent.
    if (points > 0) {
        glUniform4fv(e.pointPosition, points, &lighting.pointPositions[0][0]);
        glUniform4fv(e.pointColor, points, &lighting.pointColors[0][0]);
    }
}

// Each state is set in both directions, since the context carries it over from the previous draw.
void ApplyMaterialState(const Material& material) {
    if (material.DepthTest()) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(material.DepthWrite() ? GL_TRUE : GL_FALSE);
    switch (material.Cull()) {
        case CullMode::Off:
            glDisable(GL_CULL_FACE);
            break;
        case CullMode::Back:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        case CullMode::Front:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
    }
    switch (material.Blend()) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Colour is weighted by source alpha, but alpha itself adds up as coverage: 0.5 over
            // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Using the colour factors for alpha too would give
            // 0.5 and leave a render target too transparent.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            // The source colour already holds its alpha, so it is added at full weight.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
    }
}

// Points the mesh's instance inputs at one batch's stretch of the instance buffer.
void BindInstances(const GpuMesh& mesh, GLuint buffer, size_t offsetBytes, int values) {
    // Attribute pointers are stored in the vertex array and refer to the buffer bound when they
    // are set, so both bindings come first. They are set anew for each batch because its offset
    // differs.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // One instance is a matrix of 16 floats followed by four floats per value, the layout
    // DrawItems writes. Two values make 24 floats, a stride of 96 bytes, with the second value 80
    // bytes in.
    const auto stride = static_cast<GLsizei>(sizeof(float) * (16 + 4 * static_cast<size_t>(values)));
    // A matrix input takes four attribute slots, one per column; a divisor of 1 advances them once
    // per instance instead of once per vertex.
    for (GLuint c = 0; c < 4; ++c) {
        const GLuint slot = k_AttrInstanceModel + c;
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetBytes + sizeof(float) * 4 * c));
        glVertexAttribDivisor(slot, 1);
    }
    for (GLuint k = 0; k < static_cast<GLuint>(k_MaxInstancedValues); ++k) {
        const GLuint slot = k_AttrInstanceValue + k;
        // The same mesh may have been drawn before with more values. An input left enabled would
        // go on reading with that batch's offset and stride.
        if (k >= static_cast<GLuint>(values)) {
            glDisableVertexAttribArray(slot);
            continue;
        }
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetBytes + sizeof(float) * (16 + 4 * k)));
        glVertexAttribDivisor(slot, 1);
    }
    // Constant inputs for arrays the mesh lacks: an up normal and white.
    if (!mesh.hasNormals) glVertexAttrib3f(k_AttrNormal, 0.0f, 1.0f, 0.0f);
    if (!mesh.hasColors) glVertexAttrib4f(k_AttrColor, 1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

GpuSubMesh RangeOf(const DrawItem& item) {
    const GpuMesh& mesh = *item.mesh;
    if (item.subMesh == k_WholeMesh) return item.coarse ? mesh.wholeCoarse : mesh.whole;
    const std::vector<GpuSubMesh>& lists = item.coarse ? mesh.coarseSubMeshes : mesh.subMeshes;
    const auto first = static_cast<size_t>(item.subMesh);
    // Mode and offset come from the first submesh, and only the counts add up: runs of 300 and 120
    // indices make one range of 420. JoinsRun has made sure that all of a run are triangles.
    GpuSubMesh range = lists[first];
    // The submeshes lie in turn in the index buffer, so a run of them is one range.
    for (size_t s = first + 1; s < first + static_cast<size_t>(item.subMeshCount); ++s) range.count += lists[s].count;
    return range;
}

// No frustum is tested here, so one candidate list can serve several MakeItems calls, and the
// bounds are asked for once. Renderers that are not shown drop out without being counted.
void GatherCandidates(uint32_t cullingMask, FrameStats& stats, std::vector<Candidate>& candidates) {
    candidates.clear();
    const std::vector<Renderer*>& renderers = Renderer::AllEnabled();
    candidates.reserve(renderers.size());
    for (Renderer* renderer : renderers) {
        if (!renderer->IsShown()) continue;
        if (!OnMask(cullingMask, renderer->Object().Layer())) {
            ++stats.culled;
            continue;
        }
        candidates.push_back({renderer, renderer->WorldBounds()});
    }
}

void MakeItems(const std::vector<Candidate>& candidates, const Frustum& frustum, Vec3 eye, const PassFilter& filter,
               FrameStats& stats, std::vector<DrawItem>& items) {
    const bool shadowPass = filter.shadowPass;
    items.clear();
    for (const Candidate& candidate : candidates) {
        Renderer& renderer = *candidate.renderer;
        const ShadowCasting casting = renderer.CastShadows();
        // Each pass drops the opposite kind: Off casts no shadow, ShadowsOnly is not seen by the
        // camera.
        if (shadowPass ? casting == ShadowCasting::Off : casting == ShadowCasting::ShadowsOnly) continue;
        if (shadowPass && LargestSide(candidate.bounds) < filter.minCaster) continue;
        if (!frustum.Intersects(candidate.bounds)) {
            // Only the colour pass counts, or an object outside both frusta would count twice.
            if (!shadowPass) ++stats.culled;
            continue;
        }
        const Mesh* mesh = renderer.DrawMesh();
        // An empty mesh (a particle system between bursts) has nothing to draw; that is no refusal.
        if (mesh && mesh->VertexCount() == 0) continue;
        // Comes after the culling, so a mesh outside the frustum is not uploaded for this pass.
        GpuMesh* gpu = mesh ? Upload(*mesh) : nullptr;
        if (!gpu) {
            ++stats.skipped;
            continue;
        }
        const Mat4 model = renderer.DrawMatrix();
        const Vec3 toEye = candidate.bounds.center - eye;
        // The shorter of the two lists decides: submeshes without a material slot are not drawn,
        // and spare materials are ignored.
        const int slots = std::min(static_cast<int>(renderer.Materials().size()), mesh->SubMeshCount());
        if (shadowPass) {
            if (std::optional<DrawItem> whole = WholeCaster(renderer, *mesh, *gpu, slots)) {
                whole->model = model;
                items.push_back(*whole);
                continue;
            }
        }
        // Steps by whole runs. With five slots of which 1 to 3 match, the items start at slots 0,
        // 1 and 4 with runs of 1, 3 and 1. The run is reset to 1 first, so that a slot without a
        // shader moves the loop on by just that slot.
        for (int s = 0, run = 1; s < slots; s += run) {
            run = 1;
            Material* material = renderer.GetMaterial(s);
            Shader* shader = material ? material->GetShader().get() : nullptr;
            if (!shader) {
                ++stats.skipped;
                continue;
            }
            while (s + run < slots && JoinsRun(renderer, *mesh, *gpu, s, s + run)) ++run;
            DrawItem item;
            item.mesh = gpu;
            item.subMesh = s;
            item.subMeshCount = run;
            // The squared distance to the centre of the bounds, the same for all slots of a
            // renderer; UseCoarse and SortItems need no root of it.
            item.distance = glm::dot(toEye, toEye);
            // The first slot can answer for the run, since JoinsRun lets in only slots that agree
            // on having a coarse list.
            item.coarse = UseCoarse(*mesh, *gpu, s, item.distance, filter);
            for (int k = s; k < s + run; ++k) item.triangles += Triangles(mesh->GetSubMesh(k), item.coarse);
            // Nothing to send: an empty list (a cut's cap not yet used), or a part folded away by the
            // cubes because it is too small to see from here (an eye, a lip).
            if (RangeOf(item).count == 0) continue;
            item.material = material;
            item.shader = shader;
            // Casters are drawn with the depth program, so a material whose shader has no program
            // can still cast a shadow.
            item.program = shadowPass ? nullptr : shader->Program();
            if (!shadowPass && !item.program) {
                ++stats.skipped;
                continue;
            }
            item.slotBlock = renderer.SlotBlock(s);
            item.rendererBlock = renderer.RendererBlock().Empty() ? nullptr : &renderer.RendererBlock();
            item.model = model;
            item.queue = material->RenderQueue();
            item.sortingOrder = renderer.SortingOrder();
            item.receiveShadows = renderer.ReceiveShadows();
            item.instanceable =
                material->Instancing() && BlocksInstanceable(*shader, item.slotBlock, renderer.RendererBlock());
            items.push_back(item);
        }
    }
}

void SortItems(std::vector<DrawItem>& items) {
    // Queue and sorting order outrank distance, so an item of sorting order 1 draws after one of
    // order 0 in the same queue even when it is farther away. Stable, so that items equal in
    // everything keep the order MakeItems gave them.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.queue >= k_QueueTransparent) {
            // Far first, so that nearer glass blends over it.
            if (a.distance != b.distance) return a.distance > b.distance;
        }
        // Like with like, so that batches form; then near first to spare hidden pixels.
        const auto key = [](const DrawItem& d) {
            return std::make_tuple(d.material, d.mesh, d.subMesh, d.subMeshCount, d.coarse);
        };
        // The key compares pointers: the order between materials or meshes means nothing, it only
        // brings equal ones together.
        if (key(a) != key(b)) return key(a) < key(b);
        return a.distance < b.distance;
    });
}

void SortCasters(std::vector<DrawItem>& casters) {
    // Depth testing gives the same shadow map in whatever order casters are drawn, so grouping is
    // all that counts. The fields are the ones SameShadowBatch compares.
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
        return std::make_tuple(a.mesh, a.subMesh, a.subMeshCount, a.coarse) <
               std::make_tuple(b.mesh, b.subMesh, b.subMeshCount, b.coarse);
    });
}

void DrawItems(const std::vector<DrawItem>& items, const PassLighting& lighting, RenderDevice& device, bool shadowPass,
               FrameStats& stats, DrawScratch& scratch) {
    if (items.empty()) return;
    // Cut into batches and lay every instance's matrix and values into one buffer.
    std::vector<Batch>& batches = scratch.batches;
    std::vector<float>& data = scratch.data;
    batches.clear();
    data.clear();
    for (size_t i = 0; i < items.size();) {
        Batch batch;
        batch.first = i;
        // Taken before the batch adds its data. With 96 bytes per instance, a first batch of 10
        // puts the second at byte 960.
        batch.offsetBytes = data.size() * sizeof(float);
        const DrawItem& head = items[i];
        // The order of this list fixes the order of the values in the buffer, and BindInstances
        // assigns them to input slots in that same order.
        const std::vector<int>& instanced = head.shader->InstancedProperties();
        // The first item goes in untested, so an item that cannot be instanced still gets a batch
        // of one and the outer loop moves on.
        do {
            const DrawItem& item = items[i];
            data.insert(data.end(), &item.model[0][0], &item.model[0][0] + 16);
            if (!shadowPass) {
                for (int id : instanced) {
                    const PropertyValue* value = Resolve(id, item);
                    // A value found nowhere still takes up four floats; leaving it out would shift
                    // all the data after it.
                    const Vec4 v = value ? value->ShaderVector() : Vec4(0.0f);
                    data.insert(data.end(), &v[0], &v[0] + 4);
                }
            }
            ++i;
            ++batch.count;
        } while (i < items.size() && batch.count < k_MaxBatch &&
                 (shadowPass ? SameShadowBatch(head, items[i]) : SameBatch(head, items[i])));
        batches.push_back(batch);
    }
    glBindBuffer(GL_ARRAY_BUFFER, device.InstanceBuffer());
    // One upload covers all batches. Giving the buffer a new store each time lets the driver keep
    // the old one for draws still in flight.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);

    GpuProgram* depth = device.DepthProgram();
    // All casters share one program and one state, so both are set once before the loop. Culling
    // is off, so faces turned away from the light write depth too.
    if (shadowPass) {
        glUseProgram(depth->program);
        glUniformMatrix4fv(depth->engine.viewProjection, 1, GL_FALSE, &lighting.viewProjection[0][0]);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
    for (const Batch& batch : batches) {
        const DrawItem& head = items[batch.first];
        // Must match what was laid into the buffer: the shadow pass wrote matrices only, a stride
        // of 64 bytes.
        const int values = shadowPass ? 0 : static_cast<int>(head.shader->InstancedProperties().size());
        if (!shadowPass) {
            GpuProgram& program = *head.program;
            // glUniform calls write to the program in use, so this precedes all the uniforms
            // below.
            glUseProgram(program.program);
            SetPassUniforms(program, lighting);
            // Depends on the item, so it stays outside the values kept per stamp. SameBatch
            // compares receiveShadows because the whole call shares this one strength.
            glUniform1f(program.engine.shadowStrength, head.receiveShadows ? lighting.shadowStrength : 0.0f);
            for (const ProgramUniform& uniform : program.properties) {
                // Instanced properties arrive through the vertex inputs, different for each
                // object.
                if (head.shader->IsInstanced(uniform.propertyId)) continue;
                SetUniform(uniform, Resolve(uniform.propertyId, head), device);
            }
            ApplyMaterialState(*head.material);
        }
        BindInstances(*head.mesh, device.InstanceBuffer(), batch.offsetBytes, values);
        const GpuSubMesh sub = RangeOf(head);
        // The offset counts bytes into the index buffer attached to the bound vertex array; OpenGL
        // takes it in the form of a pointer.
        glDrawElementsInstanced(sub.mode, sub.count, head.mesh->indexType, reinterpret_cast<const void*>(sub.offset),
                                static_cast<GLsizei>(batch.count));
        // The count on the item is for one instance: 200 triangles drawn 10 times add 2000.
        const int triangles = head.triangles * static_cast<int>(batch.count);
        if (shadowPass) {
            ++stats.shadowDrawCalls;
            stats.shadowTriangles += triangles;
        } else {
            ++stats.drawCalls;
            stats.triangles += triangles;
            stats.instances += static_cast<int>(batch.count);
        }
    }
    // Unbound so that a later index buffer binding does not alter the last mesh's vertex array.
    glBindVertexArray(0);
}

}  // namespace eng::detail
