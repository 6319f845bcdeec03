#pragma once
// The game's side of the camera tablet. After the first scene has loaded, the camera object is made
// and registered with `CaptureHook`; the tablet is spawned from its template on first use, taken out
// in front of the head, put away (stopping a recording first), and carried along when the rig jumps.
// Client only, main thread.

#include <string_view>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
class GrabInteractable;
class Rigidbody;
}  // namespace eng

namespace qm {

class CapturePointer;
class LocalPlayerRig;

class CaptureCamera final : public eng::Component {
public:
    static constexpr std::string_view TabletResource = "CaptureTablet";
    static constexpr std::string_view FingertipTag = "Hand";
    static constexpr std::string_view k_TabletName = "Capture Tablet";

    static constexpr float k_Ahead = 0.45f;             // m in front of the head, level
    static constexpr float k_Below = 0.2f;              // m below the head
    static constexpr float k_LeastLevelSq = 0.0001f;    // m²; a shorter level forward means looking up or down
    static constexpr float k_ShortestLevel = 0.00001f;  // m
    static constexpr float k_CarriedJumpSq = 0.25f;     // m²; a head moved less stays (a snap turn)
    static constexpr float k_LensNear = 0.05f;          // m, the nearest a lens's near plane may lie

    static void ResetStatics();
    static void Boot();
    static std::string Status();
    static CaptureCamera* Instance() { return s_Instance.Get(); }

    bool Shown() const;
    void Toggle();
    void Show();
    void Hide();
    bool Spawn(LocalPlayerRig& rig);
    void Place(LocalPlayerRig& rig);
    void MoveTo(eng::Vec3 position, const eng::Quat& rotation);
    void OnRigJumped(const eng::Quat& r, eng::Vec3 t);

    eng::GameObject* Tablet() const { return m_Tablet.Get(); }
    CapturePointer* Pointer() const;

protected:
    void OnDestroy() override;

private:
    static inline eng::Ref<CaptureCamera> s_Instance{};

    eng::GameObject* m_Template = nullptr;  // the template as held for reading; never placed
    eng::Ref<eng::GameObject> m_Tablet;
    eng::Ref<eng::Rigidbody> m_Body;
    eng::Ref<eng::GrabInteractable> m_Grab;
    eng::Ref<LocalPlayerRig> m_Rig;
    eng::Ref<CapturePointer> m_Pointer;
    eng::Subscription m_Jumped;
};

}  // namespace qm
