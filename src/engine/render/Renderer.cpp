/*
 * Keeps the process-wide list of enabled renderers, the property overrides per renderer and per
 * slot, and the lookup of what a mesh renderer draws. OnEnable adds a renderer to the list;
 * OnDisable or destruction takes it out, and m_Listed makes repeated calls harmless. A renderer
 * that is forced off stays listed, so code that walks AllEnabled() has to ask IsShown() as well.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
std::vector<Renderer*>& Listed() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() { Unlist(); }

const std::vector<Renderer*>& Renderer::AllEnabled() { return Listed(); }

void Renderer::OnEnable() {
    if (m_Listed) return;
    Listed().push_back(this);
    m_Listed = true;
}

void Renderer::OnDisable() { Unlist(); }

void Renderer::Unlist() {
    if (!m_Listed) return;
    auto& list = Listed();
    // The others keep their order but move up in the vector, so enabling or disabling a renderer
    // during a walk over AllEnabled() invalidates the iterators of that walk.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_Listed = false;
}

Material* Renderer::GetMaterial(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_Materials.size()) return nullptr;
    return m_Materials[static_cast<size_t>(slot)].get();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { m_Block = block; }

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int slot) {
    if (slot < 0) return;
    // Slots passed over get empty blocks: setting slot 3 first makes four entries, and SlotBlock()
    // gives nullptr for 0 to 2. Growing can also move the blocks, which leaves pointers from
    // earlier SlotBlock() calls dangling.
    if (static_cast<size_t>(slot) >= m_SlotBlocks.size()) m_SlotBlocks.resize(static_cast<size_t>(slot) + 1);
    m_SlotBlocks[static_cast<size_t>(slot)] = block;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const { static_cast<PropertySet&>(out) = m_Block; }

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out, int slot) const {
    const PropertySet* block = SlotBlock(slot);
    if (block) {
        static_cast<PropertySet&>(out) = *block;
    } else {
        out.Clear();
    }
}

const PropertySet* Renderer::SlotBlock(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_SlotBlocks.size()) return nullptr;
    const PropertySet& block = m_SlotBlocks[static_cast<size_t>(slot)];
    return block.Empty() ? nullptr : &block;
}

bool Renderer::IsShown() const { return !m_ForcedOff && IsActiveAndEnabled(); }

const Mesh* MeshRenderer::DrawMesh() {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->GetMesh().get() : nullptr;
}

Mat4 MeshRenderer::DrawMatrix() const { return GetTransform().LocalToWorld(); }

Bounds MeshRenderer::WorldBounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    // Without a mesh the box shrinks to a point at the object's position.
    if (!filter || !filter->GetMesh()) return {GetTransform().Position(), Vec3(0.0f)};
    return filter->GetMesh()->GetBounds().Transformed(DrawMatrix());
}

}  // namespace eng
