#pragma once
// The character body made from a character asset: a body mesh and an optional head mesh skinned to
// one bone array that starts with the avatar's 16 game bones and adds the asset's finger, twist and
// face bones, which this class makes as extra transforms. It decodes the meshes once into plain
// data that every run-time cut works on, spreads the forearm's and upper arm's roll over the twist
// bones, poses the face and the fingers, and destroys all it made with itself.
//
// Sources: SkinnedBody.cpp (construction, decoding, cuts, destruction), SkinnedBodyTwist.cpp (arm
// twist), SkinnedBodyFingers.cpp (finger rigs and posing), SkinnedBodyCorpse.cpp (the corpse).

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"
#include "game/body/cut/SeveredPiece.h"
#include "game/body/skin/CharacterModel.h"
#include "game/body/skin/GripShapes.h"
#include "game/body/skin/SkinMeshData.h"
#include "game/config/AvatarConfig.h"
#include "game/core/DismemberState.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

namespace qm {

class SkinnedBody {
public:
    static constexpr float UpperTwistShare = 0.4f;     // share of the forearm's twist the upper arm takes
    static const std::array<float, 5> s_FingerRadius;  // m, thumb to little finger
    static const std::array<float, 5> s_FingerRate;    // per s, curl smoothing
    static const int s_TouchMask;                      // layers fingers can touch

    using GameBones = std::array<eng::Ref<eng::GameObject>, k_BoneCount>;

    struct ArmRig {
        int upper = 0, fore = 0, hand = 0;  // game bone indices
        eng::Quat relUpper = eng::Quat::Identity();
        eng::Quat relFore = eng::Quat::Identity();
        eng::Quat relHand = eng::Quat::Identity();
        eng::Quat toRef = eng::Quat::Identity();
        eng::Vec3 refDir{0.0f};
        eng::Vec3 hinge0{0.0f};
        float prevHinge = 0.0f;  // degrees
        float prevFore = 0.0f;   // degrees
        // The forearm twist last solved, degrees. The raw angle jumps from +180 to -180 as the
        // wrist rolls past a half turn, which would flip the elbow's end of the forearm and the
        // upper arm with it; carried on from here it runs on smoothly.
        float prevTwist = 0.0f;
    };

    struct FingerRig {
        std::vector<int> joints;  // indices into the finger transforms, nearest the palm first
        eng::Vec3 tip{0.0f};      // fingertip in the last joint's space
        float radius = 0.0f;      // m
        float curl = 0.0f;
        float limit = 1.0f;
        float held = -1.0f;
        float reach = 0.0f;
    };

    SkinnedBody(std::shared_ptr<const CharacterModel> model, const AvatarConfig& cfg, eng::Transform* root,
                const GameBones& gameBones, std::shared_ptr<eng::Material> flesh, std::shared_ptr<eng::Material> bone,
                int layer, std::shared_ptr<eng::Material> tissue = nullptr);
    SkinnedBody(const SkinnedBody&) = delete;
    SkinnedBody& operator=(const SkinnedBody&) = delete;

    std::vector<eng::SkinnedMeshRenderer*> Renderers() const;
    eng::SkinnedMeshRenderer* HeadRenderer() const;
    const CharacterModel& Model() const { return *m_Model; }
    std::vector<eng::Transform*> FingerTransforms() const;
    bool HasFace() const { return !m_Face.empty(); }

    void SetFace(float jaw, float lids, float brows, float mouth);
    float Jaw() const { return m_Jaw; }
    float Lids() const { return m_Lids; }
    float Brows() const { return m_Brows; }
    float Mouth() const { return m_Mouth; }

    // Solves both arms' twist bones from the game bones; call after they moved.
    void UpdateTwist();
    // The twist bone of a game bone nearest a point in that bone's space, or none.
    eng::Transform* TwistBoneAt(Bone bone, eng::Vec3 boneLocal) const;
    // What the interior of a game bone hangs on: its twist bone at mid-length, so that flesh and
    // bones inside turn with the skin around them; none when the bone does not twist.
    eng::Transform* InsideParent(Bone bone) const;
    void Destroy();

    // The game bone a skin bone moves with.
    Bone GameBone(int boneIndex) const { return m_Layout.GameBone(boneIndex); }
    void Retwist(SkinBuild& b) const;
    static void Free(eng::GameObject* o);
    static float Unwrap(float target, float from, float previous);

    // Cuts and openings: the body's meshes for a dismemberment state and its skin openings.
    void ApplyState(const DismemberState& state);
    void Rebuild();
    const DismemberState& State() const { return m_State; }
    // Opens the skin at a wound (world space); false when refused.
    bool AddHole(Bone bone, eng::Vec3 worldCenter, eng::Vec3 worldAlong, float length, float width);
    void ClearHoles();
    int HoleCount() const { return static_cast<int>(m_Holes.size()); }
    // A wound patch lying on the skin at a world point, in the space of `parent` (the twist bone the
    // point follows, else the game bone); none when no skin qualifies or the bone is missing.
    std::shared_ptr<eng::Mesh> SurfacePatch(Bone bone, eng::Vec3 worldCenter, eng::Vec3 worldAlong, float length,
                                            float width, eng::Transform*& parent) const;
    // The part of the body beyond a cut as a piece of its own, baked in the pose of the moment.
    SeveredPieceResult CreateSeveredPiece(const LimbCut& cut) const;
    // Copies the body onto a corpse skeleton: its finger, twist and face bones made anew under the
    // 16 corpse bones, a slackening face, and one skinned renderer per part beside the pelvis. With
    // `bisect` the body is cut in two there, each half hanging on its own side. The meshes the
    // corpse alone holds go to `ownedMeshes` when given.
    void BuildCorpse(std::span<eng::Transform* const> corpseBones, std::vector<std::shared_ptr<eng::Mesh>>* ownedMeshes,
                     const DismemberState& state, const std::optional<TorsoCut>& bisect) const;
    // Every skin bone's present pose times its bind pose (identity for a missing bone).
    std::vector<eng::Mat4> SkinMatrices() const;
    const std::vector<SkinHole>& Holes() const { return m_Holes; }

    // Fingers.
    void PoseHand(Hand hand, float thumb, float index, float rest, bool holding, const GripShapes* held, float dt,
                  bool physics);
    void SetCurl(Hand hand, float thumb, float index, float rest);
    bool IndexFinger(Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along) const;
    const FingerRig* Rig(Hand hand, int slot) const;

    // The decoded data the cuts read.
    SkinBodyView View() const;
    std::span<const SkinPart> Parts() const { return m_Parts; }
    std::span<const eng::Mat4> Bind() const { return m_Bind; }
    std::span<const eng::Mat4> BindWorld() const { return m_BindWorld; }
    const std::vector<ArmRig>& Arms() const { return m_Arms; }
    std::span<const eng::Ref<eng::GameObject>> Bones() const { return m_Bones; }
    std::vector<eng::Transform*> TwistTransforms() const;

private:
    // The transform a point on a game bone follows and the matrix from world into bind space
    // through it; none without the bone's transform or bind pose.
    struct BindFrame {
        eng::Transform* parent = nullptr;
        eng::Mat4 worldToBind{1.0f};
    };
    std::optional<BindFrame> BindFrameAt(Bone bone, eng::Vec3 worldPoint) const;
    ArmRig MakeArmRig(Bone upperBone, Bone foreBone, Bone handBone, float side) const;
    void SolveArm(ArmRig& arm, const eng::Quat& chest);
    eng::Quat Rest(int skinBone) const;
    eng::Transform* GameTransform(Bone b) const;
    // Moves the part's plain slots onto the painted material and its mesh onto a painted copy.
    void Paint(SkinPart& part);
    void Decode(SkinPart& part);

    void BuildFingerRigs();
    void Curl(const FingerRig& r, float c);
    bool Touching(const FingerRig& r, float curl);
    float WorldLimit(const FingerRig& r, float target);
    float ContactCurl(const FingerRig& r, float from);
    float Clearance(const FingerRig& r, const GripShapes& held, float curl);
    float CloseOn(const FingerRig& r, const GripShapes& held, float grip);
    float Refine(const FingerRig& r, const GripShapes& held, float free, float inside);
    eng::Transform* Finger(int k) const;

    std::shared_ptr<const CharacterModel> m_Model;
    AvatarConfig m_Cfg;
    eng::Ref<eng::GameObject> m_Root;
    GameBones m_GameBones;
    std::shared_ptr<eng::Material> m_Flesh;
    std::shared_ptr<eng::Material> m_BoneMat;
    std::shared_ptr<eng::Material> m_Tissue;
    std::shared_ptr<eng::Material> m_Painted;  // made when a part has plain slots
    std::vector<eng::Ref<eng::GameObject>> m_Bones;
    std::vector<eng::Ref<eng::GameObject>> m_Fingers;
    std::vector<eng::Mat4> m_Bind;
    std::vector<eng::Mat4> m_BindWorld;
    std::vector<SkinPart> m_Parts;
    std::vector<eng::Ref<eng::SkinnedMeshRenderer>> m_Renderers;  // one per part, body first
    std::vector<eng::Ref<eng::GameObject>> m_Created;
    std::vector<Bone> m_FingerHandBone;
    std::vector<eng::Ref<eng::GameObject>> m_Twists;
    std::array<int, k_BoneCount> m_TwistFirst{};
    std::array<int, k_BoneCount> m_TwistCount{};
    std::vector<ArmRig> m_Arms;
    std::vector<eng::Ref<eng::GameObject>> m_Face;
    float m_Jaw = 0.0f, m_Lids = 0.0f, m_Brows = 0.0f, m_Mouth = 0.0f;
    std::array<std::array<std::optional<FingerRig>, 5>, 2> m_HandFingers;
    std::array<const GripShapes*, 2> m_HeldShapes{};
    std::array<int, 2> m_SolveTurn{};
    DismemberState m_State;
    std::vector<SkinHole> m_Holes;
    SkinBoneLayout m_Layout;
    int m_Layer = 0;
};

}  // namespace qm
