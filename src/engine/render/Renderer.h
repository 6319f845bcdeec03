#pragma once
// What puts an object on screen. Three switches decide whether it draws, and each is separate: the
// object being active, the renderer (component) being enabled, and rendering forced off (which keeps
// the renderer enabled, so its callers can tell "hidden" apart from "switched off").
// Materials go one per submesh; a property block per renderer and one per material slot override the
// material's values; a block is copied when set.

#include <memory>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace eng {

class Mesh;

enum class ShadowCasting : uint8_t { Off, On, ShadowsOnly };

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    const std::vector<std::shared_ptr<Material>>& Materials() const { return m_Materials; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { m_Materials = std::move(materials); }
    void SetMaterial(std::shared_ptr<Material> material) { m_Materials = {std::move(material)}; }
    // The material of a slot, or nullptr.
    Material* GetMaterial(int slot = 0) const;

    // A copy of `block` overrides the materials of every slot; an empty block removes it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // A copy of `block` overrides the material of one slot, over the renderer's own block.
    void SetPropertyBlock(const MaterialPropertyBlock& block, int slot);
    // Copies the block in use into `out` (cleared when there is none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void GetPropertyBlock(MaterialPropertyBlock& out, int slot) const;
    bool HasPropertyBlock() const { return !m_Block.Empty(); }
    const PropertySet& RendererBlock() const { return m_Block; }
    // The slot's block, or nullptr.
    const PropertySet* SlotBlock(int slot) const;

    bool ForceRenderingOff() const { return m_ForcedOff; }
    void SetForceRenderingOff(bool off) { m_ForcedOff = off; }
    ShadowCasting CastShadows() const { return m_CastShadows; }
    void SetCastShadows(ShadowCasting mode) { m_CastShadows = mode; }
    void SetCastShadows(bool on) { m_CastShadows = on ? ShadowCasting::On : ShadowCasting::Off; }
    bool ReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool on) { m_ReceiveShadows = on; }
    // Within a queue, lower orders draw first (decals under, bandages over).
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // Active, enabled and not forced off.
    bool IsShown() const;
    // The box around what it draws, in world space.
    virtual Bounds WorldBounds() const = 0;
    // What to draw and where (engine internal): the mesh for this draw epoch and its world matrix.
    virtual const Mesh* DrawMesh() = 0;
    virtual Mat4 DrawMatrix() const = 0;

    // Every renderer that is enabled on an active object, in the order they were enabled.
    static const std::vector<Renderer*>& AllEnabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unlist();

    std::vector<std::shared_ptr<Material>> m_Materials;
    PropertySet m_Block;
    std::vector<PropertySet> m_SlotBlocks;
    ShadowCasting m_CastShadows = ShadowCasting::On;
    bool m_ReceiveShadows = true;
    bool m_ForcedOff = false;
    bool m_Listed = false;
    int m_SortingOrder = 0;
};

// Holds the mesh a mesh renderer on the same object draws.
class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> mesh) : m_Mesh(std::move(mesh)) {}
    const std::shared_ptr<Mesh>& GetMesh() const { return m_Mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { m_Mesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> m_Mesh;
};

// Draws the mesh of the object's mesh filter with the object's transform.
class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> material) { SetMaterial(std::move(material)); }

    Bounds WorldBounds() const override;
    const Mesh* DrawMesh() override;
    Mat4 DrawMatrix() const override;
};

}  // namespace eng
