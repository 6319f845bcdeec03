#pragma once
// The component that runs a screenshot script as a routine, on game time from its first frame:
// cues and pointer commands while the next picture's time is ahead, then that picture at the end
// of the frame in which it falls due, and a quit after the last one.

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/debugging/DebugShot.h"

namespace eng {
class Camera;
class RenderTarget;
}  // namespace eng

namespace qm {

class DebugShot::Runner final : public eng::Component {
public:
    static constexpr int k_Width = 1280;           // px
    static constexpr int k_Height = 720;           // px
    static constexpr int k_DepthBits = 24;         // enough for 200 m at a 5 cm near plane
    static constexpr float k_FieldOfView = 60.0f;  // degrees, vertical
    static constexpr float k_NearClip = 0.05f;     // m
    static constexpr float k_FarClip = 200.0f;     // m, past the far wall of the arena
    // Over the right shoulder, looking where the camera tablet comes out.
    static constexpr float k_ShoulderBack = 0.12f;   // m behind the head
    static constexpr float k_ShoulderRight = 0.22f;  // m
    static constexpr float k_ShoulderUp = 0.05f;     // m
    static constexpr float k_TabletAhead = 0.45f;    // m in front of the head
    static constexpr float k_TabletDown = 0.2f;      // m below it

    explicit Runner(std::string path) : file(std::move(path)) {}

    std::string file;  // the path given after "-shot"

    // Pictures taken so far, written or not.
    int ShotsTaken() const { return m_NextShot; }

protected:
    void OnStart() override;
    void OnEndOfFrame() override;

private:
    eng::Routine Run();
    void SetUp();
    // With the next picture still ahead, the cues that are due; otherwise that picture is due at
    // the end of this frame (or of the next, when this frame's end has passed).
    void Advance();
    void HandleCues(double elapsed);
    // Blood thrown across the picture a little ahead of the camera.
    void ThrowBlood();
    void TakeShot();
    void PlaceOverShoulder();

    ShotScript m_Script;
    int m_NextShot = 0;
    size_t m_NextCommand = 0;
    double m_Start = 0;  // s of game time
    bool m_KnockDone = false;
    bool m_TabletDone = false;
    bool m_BloodDone = false;
    bool m_ShotDue = false;
    bool m_Finished = false;
    bool m_WriteFailed = false;
    eng::Ref<eng::Camera> m_Camera;
    std::shared_ptr<eng::RenderTarget> m_Target;
};

}  // namespace qm
