#pragma once
// The chosen character on a menu board, slowly turning and breathing: the first-run board switches
// it between the two bodies and the profile board shows the profile's body. It builds a skinned
// body under its own turning "Pivot" and poses it each frame from a small idle pose.

#include <array>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/body/pose/Skeleton.h"
#include "game/body/skin/CharacterModel.h"
#include "game/core/Enums.h"
#include "game/net/records/PoseSnapshot.h"

namespace eng {
class GameObject;
class Material;
}  // namespace eng

namespace qm {

class SkinnedBody;

class CharacterPreview final : public eng::Component {
public:
    static constexpr float k_ThumbCurl = 0.15f;  // a relaxed hand, 0..1
    static constexpr float k_IndexCurl = 0.12f;
    static constexpr float k_RestCurl = 0.2f;

    std::vector<std::shared_ptr<const CharacterModel>> characters;  // indexed by body type
    std::shared_ptr<eng::Material> flesh;
    std::shared_ptr<eng::Material> bone;
    float spin = 14.0f;  // degrees per second

    CharacterPreview();
    ~CharacterPreview() override;

    void Show(BodyType type);
    BodyType Shown() const { return m_Shown; }
    bool HasBody() const { return m_Body != nullptr; }
    eng::GameObject* Pivot() const { return m_Pivot.Get(); }

    // The idle pose at time `t` (s), as the preview solves it.
    static PoseSnapshot IdlePose(double t);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void ApplyIdle(double t);

    std::array<eng::Ref<eng::GameObject>, k_BoneCount> m_Bones{};
    eng::Ref<eng::GameObject> m_Pivot;
    std::unique_ptr<SkinnedBody> m_Body;
    BodyType m_Shown = BodyType::Male;
    bool m_Has = false;
    bool m_Started = false;
    Skeleton m_Skel;
};

}  // namespace qm
