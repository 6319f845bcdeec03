#pragma once
// Pressing the tablet's buttons with the index finger of a free hand: by touch, with a small trigger
// sphere riding on the fingertip, and from a distance, with a short beam from the finger that picks
// the button it points at while the controller's trigger presses it. The pointer knows nothing of
// what the buttons do: it drives them with the same trigger notifications a touching finger causes.
// It also answers text commands (list, state, aim and press by name) for scripted pictures.
// Runs late in the frame, after the bodies are posed. Client only, main thread.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace eng {
class Collider;
class GameObject;
class LineRenderer;
class Material;
class Renderer;
class SphereCollider;
class Transform;
}  // namespace eng

namespace qm {

class AvatarView;
class LobbyBody;
class LocalPlayerRig;

class CapturePointer final : public eng::Component {
public:
    static constexpr int k_ExecutionOrder = 400;

    static constexpr float Reach = 3.0f;          // m along the beam
    static constexpr float Snap = 0.012f;         // m; a nearer miss is a hit
    static constexpr float Glance = 0.2f;         // m; a farther miss shows nothing
    static constexpr float TouchRange = 0.045f;   // m; closer, the finger touches instead
    static constexpr float PressAt = 0.55f;       // trigger value that starts a press
    static constexpr float ReleaseAt = 0.35f;     // trigger value that holds a started press
    static constexpr float TouchRadius = 0.011f;  // m, the fingertip probe

    static constexpr double k_LookInterval = 1.0;              // s, unscaled, between two searches for the lobby figure
    static constexpr eng::Vec3 s_Parked{0.0f, -500.0f, 0.0f};  // where idle probes wait, far below
    static constexpr float k_ParkedBelow = -400.0f;            // m; a probe lower than this is parked

    struct Beam {
        Hand hand = Hand::Left;
        eng::Ref<eng::GameObject> touch;
        eng::Ref<eng::SphereCollider> press;
        eng::Ref<eng::LineRenderer> line;
        eng::Ref<eng::LineRenderer> frame;
        eng::Ref<eng::GameObject> dot;
        eng::Ref<eng::Renderer> dotRenderer;
        eng::Ref<eng::Collider> over;
        eng::Ref<eng::Collider> pressed;
        bool down = false;
        bool hasDir = false;
        eng::Vec3 dir{0.0f};
    };

    // What a search along a ray found.
    struct Found {
        eng::Collider* button = nullptr;  // hit: close enough to press
        eng::Vec3 point{0.0f};
        bool glance = false;  // a near miss: the beam shows, nothing can be pressed
    };

    static CapturePointer& Create(eng::Transform& parent, eng::GameObject& tablet, LocalPlayerRig& rig,
                                  std::string_view tag);

    int ExecutionOrder() const override { return k_ExecutionOrder; }

    void ReleaseAll();
    bool AnyPressed() const;
    bool AnyTouching() const;
    std::string DebugCommand(std::string_view command);

    static bool Usable(const eng::Collider* collider);
    static eng::Vec3 Front(const eng::Collider& collider, eng::Vec3 point);
    std::string PathOf(const eng::Transform& transform) const;

    // The search of one beam along a ray, with the sticky button that keeps it unless another is
    // clearly nearer.
    Found FindButton(eng::Vec3 origin, eng::Vec3 direction, const eng::Collider* sticky) const;

    const std::vector<eng::Ref<eng::Collider>>& Buttons() const { return m_Buttons; }
    const Beam& BeamOf(Hand hand) const { return m_Beams[hand == Hand::Left ? 0 : 1]; }

protected:
    void OnLateFrame() override;
    void OnDestroy() override;

private:
    void Init(eng::Transform& tablet, LocalPlayerRig& rig, std::string_view tag);
    void MakeBeam(Beam& beam, Hand hand, std::string_view tag);
    void StepBeam(Beam& beam, const AvatarView* body);
    void Press(Beam& beam, eng::Collider& button);
    void Release(Beam& beam);
    void Draw(Beam& beam, bool free, eng::Vec3 tip, eng::Collider* found, eng::Vec3 point, bool glance);
    // The body whose finger points: the local player's avatar, else the lobby's figure of the player.
    const AvatarView* FindBody();
    // The index finger of a body: false, with zero vectors, when there is no body or no finger.
    static bool FingerOf(const AvatarView* body, Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along);
    std::string StateText();

    eng::Ref<eng::GameObject> m_Tablet;
    eng::Ref<LocalPlayerRig> m_Rig;
    eng::Ref<LobbyBody> m_Lobby;
    double m_NextLook = 0.0;  // s, unscaled: no new search for the lobby's body before then
    bool m_WasOn = false;
    std::shared_ptr<eng::Material> m_Mat;     // the beam's lines
    std::shared_ptr<eng::Material> m_DotMat;  // the dots, coloured through the block
    eng::MaterialPropertyBlock m_Block;
    std::vector<eng::Ref<eng::Collider>> m_Buttons;
    std::array<Beam, 2> m_Beams;
    std::array<eng::Vec3, 4> m_Corners{};
    eng::Ref<eng::Collider> m_DebugTarget;
    bool m_DebugDown = false;
};

}  // namespace qm
