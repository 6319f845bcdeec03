#pragma once
// The capture kit: the parts of the camera tablet that its template puts together. The controller
// on the tablet's root follows the head with its first-person lens, shows the chosen lens on the
// screen and carries out what the buttons ask; the lenses are the tablet's cameras; the buttons are
// trigger boxes that answer a touch from an object tagged "Hand". Only one button works at a time
// (the kit's one-at-a-time flag). The kit records to this machine alone: nothing is sent anywhere.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class Camera;
class Collider;
class GameObject;
class Material;
class Renderer;
}  // namespace eng

namespace qm {

class CaptureRecorder;
class WorldText;

// The kit's settings: the game's tracking id, fixed in the build and never empty once installed.
struct CaptureSettings {
    std::string trackingId;

    // The installed settings, or nullptr before the kit's content has put them in place.
    static const CaptureSettings* Find();
    static void Install(CaptureSettings settings);
    static void Reset();
};

// The kit's services: the recorder, made on first use and kept for the run.
struct CaptureServices {
    static CaptureRecorder* Recorder();
    // Makes the recorder when there is none yet.
    static CaptureRecorder& Require();
    // Stops a running recording, waits until its file is finished and forgets the recorder.
    static void Shutdown();
};

// The kit as a whole, for the ready line.
inline constexpr std::string_view k_CaptureKitName = "Quillmarch capture kit";
inline constexpr std::string_view k_CaptureKitVersion = "1.0";

// Whether `text` holds `part`, letters compared without case (ASCII), as names and paths are matched.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

enum class CaptureAction { Record, Photo, SwitchLens };

// A camera of the tablet; its own camera reference, else a camera on the same object.
class CaptureLens final : public eng::Component {
public:
    eng::Ref<eng::Camera> camera;
};

class CaptureButton final : public eng::Component {
public:
    static constexpr std::string_view k_AcceptedTag = "Hand";

    CaptureAction action = CaptureAction::Photo;
    // A toggle shows whether its action is on (the record button while recording).
    bool toggle = false;
    eng::Ref<eng::Renderer> face;  // lit while pressed or on

    // The engine's trigger notifications; the pointer sends the same ones.
    void TriggerEnter(eng::Collider& other);
    void TriggerExit(eng::Collider& other);
    bool On() const { return m_On; }
    void SetOn(bool on);
    bool Held() const { return static_cast<bool>(m_Presser); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowFace();

    eng::Subscription m_Entered;
    eng::Subscription m_Exited;
    eng::Ref<eng::Collider> m_Presser;
    bool m_On = false;
};

class CaptureController final : public eng::Component {
public:
    // After the rig has moved the head for the frame.
    static constexpr int k_ExecutionOrder = 300;
    int ExecutionOrder() const override { return k_ExecutionOrder; }

    // The head the first-person lens follows.
    eng::Ref<eng::GameObject> head;
    // The lens carried at the head, when the tablet has one.
    eng::Ref<eng::GameObject> firstPerson;
    // The screen's renderer, showing the chosen lens; and the line of text over it.
    eng::Ref<eng::Renderer> screen;
    eng::Ref<WorldText> status;

    // The one-at-a-time flag: set while one of the kit's buttons is being pressed.
    static bool InUse() { return s_InUse; }
    static void SetInUse(bool inUse) { s_InUse = inUse; }

    void Perform(CaptureAction action);
    // The lens whose picture the screen shows and the recorder takes.
    eng::Camera* ActiveCamera() const;
    int ActiveLens() const { return m_Active; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    std::vector<eng::Camera*> Cameras() const;
    void ShowLens();
    void ShowStatus();

    int m_Active = 0;
    static inline bool s_InUse = false;
};

}  // namespace qm
