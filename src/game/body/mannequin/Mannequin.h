#pragma once
// The visible body of one avatar. It hangs every piece of body geometry on the avatar's sixteen bone
// transforms and answers the avatar's requests for it: cuts, wounds, finger curls, the piece that
// falls off at a cut and the corpse. Without a character asset it builds the fallback body, a
// mannequin of lathed segments, ellipsoids and finger capsules, shared between all mannequins
// through one mesh cache. It runs on clients only, in answer to calls, and stores nothing.
//
// Sources: Mannequin.cpp (build, teardown, cuts, hands), MannequinParts.cpp (the procedural body),
// MannequinPieces.cpp (severed pieces, corpse, wounds).

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/body/mesh/SegmentProfile.h"
#include "game/body/skin/CharacterModel.h"
#include "game/body/skin/SkinMeshData.h"
#include "game/config/AvatarConfig.h"
#include "game/core/DismemberState.h"
#include "game/core/Enums.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Renderer;
class Transform;
}  // namespace eng

namespace qm {

class Anatomy;
class AvatarView;
class SkinnedBody;
class WoundDecal;

// One procedural finger: its joints nearest the palm first, each with its curl at a full fist.
struct Finger {
    std::vector<eng::Ref<eng::GameObject>> joints;
    std::vector<float> maxCurl;  // degrees per joint
    bool thumb = false;
};

// One procedural hand: four fingers (index first), then the thumb, and the smoothed curls.
struct HandRig {
    std::vector<Finger> fingers;
    float curlIndex = 0.0f;  // 0..1
    float curlRest = 0.0f;
    float curlThumb = 0.0f;
    float side = 1.0f;  // -1 left, +1 right
};

class Mannequin final : public eng::Component {
public:
    // The procedural head's ellipsoid in head-bone space, also the surface of wounds on it.
    static constexpr eng::Vec3 s_HeadCenter{0.0f, 0.015f, -0.005f};  // m
    static constexpr eng::Vec3 s_HeadRadii{0.085f, 0.112f, 0.1f};    // m
    static constexpr float k_BoneFraction = 0.32f;                   // bone disc of a cut segment
    static constexpr float k_CurlRate = 18.0f;                       // per s, finger smoothing

    // One procedural part of the body.
    struct Part {
        Bone bone = Bone::Pelvis;
        eng::Ref<eng::MeshFilter> filter;
        eng::Ref<eng::MeshRenderer> renderer;
        std::shared_ptr<eng::Mesh> intact;     // what it was built with, usually cached
        std::shared_ptr<eng::Mesh> generated;  // a stump made for this body, or none
        std::optional<SegmentProfile> profile;
    };

    // Set on the avatar template.
    eng::Ref<AvatarView> view;
    std::shared_ptr<eng::Material> skin;
    std::shared_ptr<eng::Material> flesh;
    std::shared_ptr<eng::Material> bone;
    std::shared_ptr<eng::Material> tissue;
    std::shared_ptr<eng::Material> gut;
    std::shared_ptr<eng::Material> leather;
    std::shared_ptr<eng::Material> linen;
    // One character asset per body type, indexed by the type's value; an entry may be missing.
    std::vector<std::shared_ptr<CharacterModel>> characters;
    BodyType bodyType = BodyType::Male;
    // True on the local human's own body.
    bool ownHead = false;

    // Builds the body once; a second call while built does nothing.
    void Build(const AvatarConfig& cfg);
    // Rebuilds a built body of another type with the same cuts.
    void SetBodyType(BodyType type);
    bool Built() const { return m_Built; }
    bool IsSkinned() const { return m_Skinned != nullptr; }
    const std::vector<eng::Ref<eng::Renderer>>& SkinRenderers() const { return m_Skin; }
    const std::vector<eng::Ref<eng::Renderer>>& OwnerHiddenRenderers() const { return m_OwnerHidden; }
    eng::Color SkinTone() const;
    bool HasFace() const;
    // Faces and twist bones are the skinned body's; the procedural one has none to move.
    void SetFace(float jaw, float lids, float brows, float mouth);
    void PoseChanged();
    void SetHandPose(Hand hand, float grip, float trigger, bool holding, float dt, eng::Transform* held);
    // Only a skinned hand has a fingertip to point with: false and zeros otherwise.
    bool IndexFinger(Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along) const;
    eng::Transform* SkinBone(Bone bone, eng::Vec3 worldPoint) const;
    // Skin openings need the skinned body's mesh; the procedural body refuses them. The first one
    // measures the skin and builds the interior it shows.
    bool OpenSkin(Bone bone, eng::Vec3 worldCenter, eng::Vec3 worldAlong, float length, float width);
    bool Opened() const;
    void CloseSkin();
    void HideInside();
    const SkinnedBody* Skinned() const { return m_Skinned.get(); }
    const Anatomy* Inside() const { return m_Inside.get(); }

    Mannequin();
    ~Mannequin() override;

    void ApplyState(const DismemberState& state);
    void Restore();
    const DismemberState& State() const { return m_State; }
    // The part of the body beyond the cut as an object of its own, or none when the cut names no
    // bone or the cut bone has no transform.
    eng::GameObject* CreateSeveredPiece(const LimbCut& cut, eng::Vec3& cutPointWorld, eng::Vec3& cutNormalWorld);
    // The body as it is now on a new object; corpseBones gets its sixteen bone children, and the
    // copies of stump meshes go to ownedMeshes when given.
    // A bisection cuts only a skinned body in two; the procedural one stays whole.
    // The interior anatomy goes along as it is shown.
    eng::GameObject& CreateCorpse(std::array<eng::Transform*, k_BoneCount>& corpseBones,
                                  std::vector<std::shared_ptr<eng::Mesh>>* ownedMeshes,
                                  const std::optional<TorsoCut>& bisect = std::nullopt);

    // A wound mark laid on the body's surface at a world point, along a world direction; none when
    // the body is not built, there is no material, or the bone is missing or cut away. A mark beyond
    // a cut on its bone is made but starts hidden.
    WoundDecal* AddWound(Bone bone, eng::Vec3 worldCenter, eng::Vec3 worldAlong, float length, float width,
                         std::shared_ptr<eng::Material> material, float kind, eng::Vec4 gash, float openTime,
                         float delay, eng::Vec4 inside);
    // Takes a decal the body should hide beyond cuts and carry onto pieces and the corpse.
    void AdoptWound(WoundDecal& decal);
    const std::vector<eng::Ref<WoundDecal>>& Wounds() const { return m_Wounds; }

    const std::vector<Part>& Parts() const { return m_Parts; }
    const std::optional<HandRig>& HandOf(int index) const { return m_Hands[static_cast<size_t>(index & 1)]; }
    // The cut plane in the space of the bone.
    CutPlane PlaneFor(Bone b, const LimbCut& cut) const;
    // The character asset of a body type: the last one for a type past the list, the first one
    // when that entry is missing; none without any.
    const CharacterModel* ModelFor(BodyType type) const;

    // The process-wide cache of procedural meshes, by key; for tests of sharing.
    static std::shared_ptr<eng::Mesh> CachedMesh(const std::string& key);
    static void ForgetCachedMesh(const std::string& key);

    static constexpr eng::Color k_ProceduralSkinTone{0.74f, 0.72f, 0.69f, 1.0f};

private:
    eng::Transform* B(Bone b) const;
    void Teardown();
    bool IsHiddenByCut(Bone bone, eng::Vec3 local) const;
    eng::Quat BaseRotation(const Finger& finger);
    void DropDeadWounds();
    void MoveWoundsToPiece(eng::Transform& root, LimbChain chain, int order, Bone cb, const CutPlane& plane);
    std::vector<std::shared_ptr<eng::Material>> MaterialsFor(const eng::Mesh& mesh) const;
    std::vector<std::shared_ptr<eng::Material>> ThreeMaterials() const;

    // The procedural body.
    void BuildProcedural(const AvatarConfig& cfg);
    // The skinned body's piece beyond a cut, with the wounds on it.
    eng::GameObject* SkinnedSeveredPiece(const LimbCut& cut, eng::Vec3& cutPointWorld, eng::Vec3& cutNormalWorld);
    static std::shared_ptr<eng::Mesh> Cached(const std::string& key,
                                             const std::function<std::shared_ptr<eng::Mesh>()>& make);
    static std::shared_ptr<eng::Mesh> Sphere(const std::string& name, float r);
    eng::MeshRenderer& NewPart(Bone bone, const std::string& name, std::shared_ptr<eng::Mesh> mesh, bool ownerHidden,
                               eng::Transform* parent = nullptr);
    void Seg(Bone bone, const std::string& name, const SegmentProfile& profile, bool ownerHidden);
    void BuildHand(Bone handBone, float sx, int handIndex, const AvatarConfig& cfg);
    Finger MakeFinger(Bone handBone, eng::Transform& hand, const std::string& name, eng::Vec3 root, eng::Vec3 open,
                      eng::Vec3 wrapAxis, const std::array<float, 3>& lengths, float radius, bool thumb,
                      const std::array<float, 3>& maxCurl);

    std::vector<Part> m_Parts;
    std::map<Bone, size_t> m_Segments;  // index into m_Parts of each profiled segment
    std::array<std::optional<HandRig>, 2> m_Hands;
    std::vector<eng::Ref<eng::Renderer>> m_Skin;
    std::vector<eng::Ref<eng::Renderer>> m_OwnerHidden;
    AvatarConfig m_Cfg;
    DismemberState m_State;
    bool m_Built = false;
    std::map<uint64_t, eng::Quat> m_BaseRot;     // by the first joint's object id
    std::vector<eng::Ref<WoundDecal>> m_Wounds;  // in creation order; dead entries dropped lazily
    std::unique_ptr<SkinnedBody> m_Skinned;
    std::unique_ptr<Anatomy> m_Inside;  // made on the first skin opening

    static std::map<std::string, std::shared_ptr<eng::Mesh>> s_MeshCache;
};

}  // namespace qm
