#pragma once
// The decoded mesh data of a skinned character body and the mesh under construction that every
// run-time cut works on. The skinned body component fills the parts when it decodes its character and
// owns the renderers; the cutting, capping, opening, severing and bisecting code (game/body/cut) are
// plain functions over this data that return new mesh data, so that they can be tested and measured
// without a scene.
//
// Space: everything here is in the bind space of the meshes. The skin bone array starts with the 16
// game bones in `Bone` order, then the finger bones, the twist bones and the face bones of the
// character, so a game bone number is also a skin bone index.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Mesh.h"
#include "game/config/AvatarConfig.h"
#include "game/core/DismemberState.h"
#include "game/core/Enums.h"

namespace eng {
class Material;
}

namespace qm {

// Hands and feet: bare skin with nothing worth opening under it, and cut off whole.
inline bool IsHandOrFoot(Bone b) {
    return b == Bone::HandL || b == Bone::HandR || b == Bone::FootL || b == Bone::FootR;
}

// One elliptical opening in the skin, all in bind space.
struct SkinHole {
    eng::Vec3 center{0.0f};   // a skin vertex nearest to the wound
    eng::Vec3 along{0.0f};    // unit, in the skin's tangent plane: the long axis
    eng::Vec3 normal{0.0f};   // unit skin normal at `center`
    float halfLength = 0.0f;  // m along `along`
    float halfWidth = 0.0f;   // m across
};

// Where a corpse's torso is cut in two: a plane across `bone` (Pelvis or Chest) at height `y` (m)
// along its up axis.
struct TorsoCut {
    Bone bone = Bone::Pelvis;
    float y = 0.0f;
};

// The arrays of one mesh as a slice reads them: a decoded part or a finished build.
struct SkinArrays {
    std::span<const eng::Vec3> pos;
    std::span<const eng::Vec3> nrm;
    std::span<const eng::Vec2> uv;  // may be shorter than pos: missing ones read as zero
    std::span<const eng::BoneWeight> bw;
    std::span<const Bone> dom;                    // dominant game bone per vertex
    std::span<const std::vector<uint32_t>> tris;  // one index list per submesh
};

// One skinned part (the body, or the head when the character has a separate head mesh). The
// component keeps its renderer beside it.
struct SkinPart {
    std::string name;                      // "Body" or "Head"
    std::shared_ptr<eng::Mesh> intact;     // the character's mesh, never modified
    std::shared_ptr<eng::Mesh> generated;  // made by the last rebuild, or none
    std::vector<eng::Vec3> pos;            // bind space
    std::vector<eng::Vec3> nrm;
    std::vector<eng::Vec2> uv;                         // first texture coordinates; may be shorter than pos
    std::vector<eng::BoneWeight> bw;                   // up to four skin bones per vertex
    std::vector<std::vector<uint32_t>> tris;           // one index list per submesh of `intact`
    std::vector<std::shared_ptr<eng::Material>> mats;  // the renderer's materials at creation
    int skinSub = 0;                                   // the submesh that draws skin
    std::vector<Bone> dom;                             // dominant game bone per vertex
    // Per source submesh, the colour (rgb) and smoothness (alpha) painted on its vertices for the
    // painted material that stands in `mats` for it; empty when the part is not painted.
    std::vector<eng::Color32> paint;

    int SubCount() const { return static_cast<int>(tris.size()); }
    SkinArrays Arrays() const { return {pos, nrm, uv, bw, dom, tris}; }
};

// A mesh under construction. Lists 0..subs-1 of `tris` are the source submeshes, then three cap
// submeshes: subs cut flesh, subs + 1 cut bone, subs + 2 vessels and nerves.
struct SkinBuild {
    static constexpr int k_CapLists = 3;

    std::vector<eng::Vec3> pos;
    std::vector<eng::Vec3> nrm;
    std::vector<eng::Vec2> uv;
    std::vector<eng::BoneWeight> bw;
    std::vector<Bone> dom;
    std::vector<std::vector<uint32_t>> tris;
    std::vector<int> remap;  // per source vertex its index here (-1 until copied), so it is copied once
    std::unordered_map<uint64_t, int> edgeVerts;  // crossed source edge (lower << 32 | higher) -> its vertex

    explicit SkinBuild(int subs = 0);

    int VertexCount() const { return static_cast<int>(pos.size()); }
    int TriangleCount() const;
    // The source submesh count this build was made for.
    int Subs() const { return static_cast<int>(tris.size()) - k_CapLists; }
    SkinArrays Arrays() const { return {pos, nrm, uv, bw, dom, tris}; }

    // Index of source vertex i of `p` here, copied over on first request.
    int Copy(const SkinArrays& p, int i);
    // A new vertex weighted fully to skin bone `bone`, which is also its dominant game bone.
    int Add(eng::Vec3 position, eng::Vec3 normal, eng::Vec2 texcoord, Bone bone);
};

// One piece of a cut edge, left by one clipped triangle, or (`beside`) a piece of skin edge off the
// plane that a triangle gone whole to one side left open; loops treat it as undirected.
struct SkinSegment {
    eng::Vec3 a{0.0f};
    eng::Vec3 b{0.0f};
    bool beside = false;
};

// How the skin bones past the 16 game bones map back to game bones, and where the twist bones are.
struct SkinBoneLayout {
    std::vector<Bone> fingerHand;               // per finger bone, in skin order: HandL or HandR
    std::vector<Bone> twistBone;                // per twist bone, in skin order: the game bone it turns
    std::array<int, k_BoneCount> twistFirst{};  // index of a game bone's first twist in twistBone
    std::array<int, k_BoneCount> twistCount{};  // and how many it has
    int faceCount = 0;

    int SkinBoneCount() const;
    // The game bone a skin bone moves with: itself below 16, the hand of a finger, the bone of a
    // twist, the head for a face bone (and for anything past the end).
    Bone GameBone(int skinIndex) const;
    // Skin index of twist k of the game bone (0 <= k < twistCount).
    int TwistSkinIndex(Bone bone, int k) const;
};

// What the cut functions read of one skinned body. The component builds it from its own fields for
// each call; the spans must outlive the call.
struct SkinBodyView {
    std::span<const SkinPart> parts;       // body first
    std::span<const eng::Mat4> bind;       // per skin bone: bind space to the bone's own space
    std::span<const eng::Mat4> bindWorld;  // per skin bone: the bone's own space to bind space
    const AvatarConfig* cfg = nullptr;     // bone lengths
    const SkinBoneLayout* layout = nullptr;
    std::span<const SkinHole> holes;  // in the order opened
};

// The dominant game bone of a weight: the game bone with the largest summed weight over the four
// influences, ties to the earlier influence.
Bone DominantBone(const eng::BoneWeight& w, const SkinBoneLayout& layout);
// The weight a point on game bone `bone` gets over that bone's twist bones (1 on the bone itself
// when it has none).
eng::BoneWeight WeightAt(const SkinBodyView& body, Bone bone, eng::Vec3 bindPos);
// Spreads every vertex that hangs wholly on one game bone with twist bones over those twist bones.
void Retwist(const SkinBodyView& body, SkinBuild& b);

// The cuts (defined in game/body/cut). Each returns new data; the view is never changed.

// The body's meshes for a state and its openings: every part sliced by every cut, stump caps,
// twist weights restored, openings cut and lined. One build per part.
std::vector<SkinBuild> CurrentBuilds(const SkinBodyView& body, const DismemberState& state);
// The meshes a rebuild shows, named after the parts ("BodyStump"), or empty when there is no cut
// and no opening and the intact meshes are shown.
std::vector<std::shared_ptr<eng::Mesh>> RebuildMeshes(const SkinBodyView& body, const DismemberState& state);
// A skinned mesh of a build with the bind poses of `templ`: one submesh per list, with the part's
// paint on the source submeshes when it has any.
std::shared_ptr<eng::Mesh> ToMesh(const SkinBuild& b, const std::string& name, const eng::Mesh& templ,
                                  std::span<const eng::Color32> paint = {});
// The part's materials followed by the three cap materials.
std::vector<std::shared_ptr<eng::Material>> WithCapMaterials(std::span<const std::shared_ptr<eng::Material>> mats,
                                                             std::shared_ptr<eng::Material> flesh,
                                                             std::shared_ptr<eng::Material> bone,
                                                             std::shared_ptr<eng::Material> tissue);

// The opening a wound makes at a bind-space point, or none when refused (six openings already, no
// skin within 0.2 m).
std::optional<SkinHole> MakeSkinHole(const SkinBodyView& body, eng::Vec3 bindCenter, eng::Vec3 bindAlong, float length,
                                     float width);
// A wound patch lying on the skin near a bind-space point, in the space of game bone `bone`'s rest
// pose; none when no triangle qualifies.
std::shared_ptr<eng::Mesh> SurfacePatchMesh(const SkinBodyView& body, Bone bone, eng::Vec3 bindCenter,
                                            eng::Vec3 bindAlong, float length, float width);

// The piece beyond one cut, baked in the pose of the moment: per part a static mesh in the space
// given by `rootFromWorld` (none for a part with nothing beyond the cut). `skin[i]` is skin bone
// i's current local-to-world matrix times its bind pose.
std::vector<std::shared_ptr<eng::Mesh>> SeveredPieceMeshes(const SkinBodyView& body, const LimbCut& cut,
                                                           std::span<const eng::Mat4> skin,
                                                           const eng::Mat4& rootFromWorld);

// A corpse body cut in two at a torso plane: per part one skinned mesh whose lower half hangs on
// the pelvis and legs and upper half on the chest and above (none for a part without triangles).
// `error` is set, and the meshes empty, when the halves could not be made.
struct BisectResult {
    std::vector<std::shared_ptr<eng::Mesh>> meshes;
    std::string error;
    bool Ok() const { return error.empty(); }
};
BisectResult BuildBisected(const SkinBodyView& body, const DismemberState& state, const TorsoCut& cut);
// The bisected meshes a corpse shows, or none (after a warning) when they could not be made: the
// corpse then shows the whole body.
std::vector<std::shared_ptr<eng::Mesh>> CorpseBisectedMeshes(const SkinBodyView& body, const DismemberState& state,
                                                             const TorsoCut& cut);

}  // namespace qm
