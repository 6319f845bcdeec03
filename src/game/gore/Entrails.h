#pragma once
// Intestines spilling out of a belly wound: loops of gut pinned at both ends inside the wound,
// simulated as verlet ropes at a fixed 90 Hz, hanging out by an adjustable amount, kept out of the
// trunk, the legs and the floor, drawn as one tube mesh per body and dripping for a while. One per
// body, identified by the body's bones, under its pelvis; a corpse takes them over.
//
// Sources: Entrails.cpp (spill, loops, registry, rebind), EntrailsStep.cpp (the rope step,
// collision, floor probes), EntrailsMesh.cpp (the tube mesh and drips).

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/config/AvatarConfig.h"
#include "game/config/GoreConfig.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
}  // namespace eng

namespace qm {

// The 16 bone objects of one body, in Bone order; the set identifies the body.
using BoneSet = std::array<eng::Ref<eng::GameObject>, 16>;

class Entrails final : public eng::Component {
public:
    static constexpr int k_Nodes = 14;
    static constexpr int k_Sub = 3;                // mesh rings per segment
    static constexpr int k_Sides = 8;              // faces around the tube
    static constexpr float k_Step = 1.0f / 90.0f;  // s
    static constexpr int k_MaxStepsPerFrame = 3;
    static constexpr float k_OutRate = 0.01f;    // change of the shown amount per step
    static constexpr float k_DripUntil = 45.0f;  // s of the entrails' own clock
    static constexpr int k_VertsPerLoop = 360;
    static constexpr int k_IndicesPerLoop = 1872;

    // Leaves the live list however it goes, also with a scene forgotten without its callbacks, so
    // that the next spill never reads entrails that are gone.
    ~Entrails() override;

    struct Loop {
        std::array<eng::Vec3, k_Nodes> p{};     // world; nodes 0 and 13 are pinned
        std::array<eng::Vec3, k_Nodes> prev{};  // one step earlier
        std::array<float, k_Nodes> floor{};     // floor height under each node; -inf until measured
        eng::Vec3 pinA{0.0f};                   // in the pelvis's frame
        eng::Vec3 pinB{0.0f};
        float full = 0.0f;   // m of rope when fully out
        float start = 0.0f;  // s of the component's clock when it begins to come out
        float phase = 0.0f;  // 0..10
    };

    // The body's entrails after adding loops (one on a body that already has them); none when the
    // hub, the gut material, the bones, the pelvis or the switch is missing.
    static Entrails* Spill(const BoneSet& bones, const AvatarConfig& avatar, eng::Vec3 wound, eng::Vec3 outward,
                           eng::Vec3 along, float length, int loops);
    static void SetOut(const BoneSet& bones, float amount);
    static bool Has(const BoneSet& bones);
    static Entrails* Create(const BoneSet& bones, const AvatarConfig& avatar, const GoreConfig& g,
                            std::shared_ptr<eng::Material> material);
    // Posed entrails outside the live list, for still pictures.
    static Entrails* Preview(const BoneSet& bones, const AvatarConfig& avatar, const GoreConfig& g,
                             std::shared_ptr<eng::Material> material, eng::Vec3 wound, eng::Vec3 outward,
                             eng::Vec3 along, float length, int loops, float seconds);
    static const std::vector<Entrails*>& Live() { return s_Live; }

    // Hands the entrails to another body's bones (its corpse), fully out.
    void Rebind(const BoneSet& bones);
    void AddLoops(eng::Vec3 wound, eng::Vec3 outward, eng::Vec3 along, float length, int count);
    const std::vector<Loop>& Loops() const { return m_Loops; }
    float Out() const { return m_Out; }
    float OutNow() const { return m_OutNow; }
    float Clock() const { return m_Now; }
    // Runs whole steps for the frame time (at most three); public for tests.
    int Advance(float dt);
    void Step();
    void BuildMesh();

    // After the bodies are posed.
    int ExecutionOrder() const override { return 220; }

protected:
    void OnLateFrame() override;  // EntrailsStep.cpp
    void OnDestroy() override;

private:
    void ResizeBuffers();
    void Drip();
    // The latest transform stamp of the bones the ropes hang from and keep out of.
    uint64_t BodyStamp() const;

    static inline std::vector<Entrails*> s_Live;  // oldest first

    std::vector<Loop> m_Loops;
    BoneSet m_Bones{};
    AvatarConfig m_Avatar;
    GoreConfig m_Gore;
    std::shared_ptr<eng::Mesh> m_Mesh;  // "Entrails", owned
    std::vector<eng::Vec3> m_Verts;
    std::vector<eng::Vec3> m_Normals;
    // The ropes and the transform stamp the tube was last built from.
    std::vector<std::array<eng::Vec3, k_Nodes>> m_BuiltNodes;
    uint64_t m_BuiltStamp = 0;
    float m_Now = 0.0f;
    float m_Accum = 0.0f;
    float m_NextDrip = 0.0f;
    float m_Out = 1.0f;
    float m_OutNow = 1.0f;
    int m_Frame = 0;
    uint32_t m_WorldMask = 0;
    bool m_AtRest = false;     // the last step left every node all but still
    uint64_t m_BodyStamp = 0;  // the bones' stamp as the last step began
};

}  // namespace qm
