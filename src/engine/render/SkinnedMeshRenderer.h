#pragma once
// A mesh bent by bones. Each vertex follows up to four bones through the mesh's bind poses (mesh
// space to bone space at rest); any number of bones may be used. Skinning happens on the CPU, once
// per drawn frame in which a bone moved, so that what is drawn and what BakeMesh gives are the same
// vertices.

#include <memory>
#include <span>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Ref.h"

namespace eng {

class Transform;

class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer() = default;

    const std::shared_ptr<Mesh>& SharedMesh() const { return m_Mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // Bone i moves the vertices weighted to index i. A bone that is missing or destroyed holds its
    // vertices where this renderer's transform puts them at rest.
    void SetBones(std::span<Transform* const> bones);
    std::vector<Transform*> Bones() const;
    // The transform the local bounds are centred on (this object's when none is set).
    void SetRootBone(Transform* root);
    Transform* RootBone() const;
    // Bounds in the root bone's space (position and rotation, no scale); the mesh's by default.
    void SetLocalBounds(const Bounds& bounds) {
        m_LocalBounds = bounds;
        m_HasLocalBounds = true;
    }
    Bounds LocalBounds() const;
    // Off by default: an unseen body is not skinned.
    bool UpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool on) { m_UpdateWhenOffscreen = on; }

    // The posed mesh in this renderer's own space, written into `out` (same submeshes, normals,
    // texture coordinates and colours; no bone weights).
    void BakeMesh(Mesh& out) const;

    Bounds WorldBounds() const override;
    const Mesh* DrawMesh() override;
    Mat4 DrawMatrix() const override { return Mat4(1.0f); }  // the drawn copy is in world space

private:
    // One matrix per bone from mesh space through the bone's present pose on to `space`, and the
    // matrix of vertices that no bone moves.
    void PoseMatrices(const Mat4& space, std::vector<Mat4>& skin, Mat4& still) const;
    // Skins into `out` with every vertex taken on to `space` (world, or this renderer's inverse).
    void Skin(const Mat4& space, Mesh& out) const;
    // Writes the posed vertices and normals into `out`.
    void SkinVertices(const std::vector<Mat4>& skin, const Mat4& still, std::vector<Vec3>& positions,
                      std::vector<Vec3>& normals) const;

    std::shared_ptr<Mesh> m_Mesh;
    std::vector<Ref<GameObject>> m_Bones;
    Ref<GameObject> m_RootBone;
    Bounds m_LocalBounds;
    bool m_HasLocalBounds = false;
    bool m_UpdateWhenOffscreen = false;
    std::shared_ptr<Mesh> m_Posed;
    uint64_t m_PosedEpoch = 0;
    uint64_t m_PosedVersion = 0;
    // The matrices the drawn copy was posed with: a body lying still (a corpse at rest) keeps its
    // copy, and so its uploaded buffers, until a bone moves again.
    std::vector<Mat4> m_PosedSkin;
    Mat4 m_PosedStill{0.0f};
    std::vector<Mat4> m_PoseScratch;
    std::vector<Vec3> m_PosedPositions;
    std::vector<Vec3> m_PosedNormals;
    uint64_t m_CoarseTried = 0;  // the shared mesh's version that was last offered coarse lists
};

}  // namespace eng
