/*
 * Lets the player work the tablet's buttons from a distance by pointing an index finger and
 * pulling the trigger. Late in each frame both beams are stepped: the finger's pose gives a
 * smoothed direction, FindButton says what it meets, the trigger becomes a press or release, and
 * Draw shows the outcome. A press hands a hidden probe to the button's own TriggerEnter, so
 * pointing and touching follow the same rules and share the kit's in-use flag. Init must have run
 * first, as it collects the buttons and builds the probes and visuals.
 */
#include "game/capture/CapturePointer.h"

#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/body/mesh/MannequinMesh.h"
#include "game/capture/CaptureKit.h"
#include "game/core/Layers.h"
#include "game/phys/PhysProp.h"
#include "game/player/AvatarView.h"
#include "game/player/LobbyBody.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/ui/UiPoke.h"

namespace qm {
namespace {

constexpr float k_PressProbeRadius = 0.004f;  // m
constexpr float k_LeastFacing = 0.2f;         // cosine; the beam must run into a button's face
constexpr float k_StickyBonus = 0.006f;       // m another button must be nearer to take the beam
constexpr float k_FrontGap = 0.003f;          // m in front of a face where the beam ends
constexpr float k_PressProbeAhead = 0.03f;    // m in front of a button where its press comes from
constexpr float k_Steering = 22.0f;           // 1/s, how fast the beam follows the finger
constexpr float k_ShortestDir = 0.00001f;     // m
constexpr float k_HoverPulse = 0.12f;         // amplitude
constexpr float k_HoverPulseTime = 0.015f;    // s
constexpr float k_PressPulse = 0.5f;          // amplitude
constexpr float k_PressPulseTime = 0.035f;    // s
constexpr float k_LineStartWidth = 0.0018f;   // m at the finger
constexpr float k_LineEndWidth = 0.0007f;     // m at the button
constexpr float k_FrameWidth = 0.0016f;       // m
constexpr float k_DotPressed = 0.011f;        // m across
constexpr float k_DotOver = 0.008f;           // m
constexpr float k_DotGlance = 0.005f;         // m
constexpr float k_AlphaOver = 0.95f;
constexpr float k_AlphaGlance = 0.4f;
constexpr float k_LineStartAlpha = 0.2f;  // share of the base alpha at the finger
constexpr float k_LineEndAlpha = 0.7f;    // and at the button
// Debug aim: where a scripted finger points from, relative to the target's front.
constexpr float k_AimBack = 0.3f;    // m toward the player
constexpr float k_AimDown = 0.1f;    // m
constexpr float k_AimRight = 0.08f;  // m

const eng::Color k_PressedColor{1.0f, 0.72f, 0.3f, 1.0f};

const char* HandName(Hand hand) { return hand == Hand::Left ? "Left" : "Right"; }

// A vector that is too short comes back as zero and not as a division by almost nothing. As a beam
// direction, zero gives a facing of 0, and FindButton then meets no button.
eng::Vec3 Normalised(eng::Vec3 v) {
    const float length = eng::Length(v);
    return length < k_ShortestDir ? eng::Vec3(0.0f) : v / length;
}

// The turn of one direction toward another by a share of the angle between them.
eng::Vec3 SlerpDirection(eng::Vec3 from, eng::Vec3 to, float t) {
    const eng::Vec3 a = Normalised(from);
    const eng::Vec3 b = Normalised(to);
    // Rounding can push the product slightly past 1, where acos has no result.
    const float cosine = std::clamp(eng::Dot(a, b), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    // Directions almost equal or opposite have a sine near zero, which cannot be divided by, so
    // they are mixed in a straight line.
    if (sine < 1e-4f) return Normalised(a + (b - a) * t);
    return (std::sin((1.0f - t) * angle) / sine) * a + (std::sin(t * angle) / sine) * b;
}

// This is the collider's own centre brought from local space into the world, so it turns with the
// button.
eng::Vec3 BoundsCentre(const eng::Collider& collider) {
    return collider.GetTransform().TransformPoint(collider.Center());
}

bool IsButton(const eng::Collider& collider) {
    return collider.IsTrigger() && collider.GetComponent<CaptureButton>() != nullptr;
}

void MoveProbe(eng::GameObject& probe, eng::Vec3 at) {
    probe.GetTransform().SetPosition(at);
    // The physics takes the new place at once, not at the next step's sync.
    if (eng::Rigidbody* body = probe.GetComponent<eng::Rigidbody>()) body->SetPosition(at);
}

}  // namespace

// The tablet must already have its buttons, since they are looked up during this call.
CapturePointer& CapturePointer::Create(eng::Transform& parent, eng::GameObject& tablet, LocalPlayerRig& rig,
                                       std::string_view tag) {
    eng::GameObject& object = eng::GameObject::Create("Capture Pointer", &parent);
    object.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
    CapturePointer& pointer = object.AddComponent<CapturePointer>();
    pointer.Init(tablet.GetTransform(), rig, tag);
    return pointer;
}

void CapturePointer::Init(eng::Transform& tablet, LocalPlayerRig& rig, std::string_view tag) {
    m_Tablet = eng::Ref<eng::GameObject>(&tablet.Object());
    m_Rig = eng::Ref<LocalPlayerRig>(&rig);
    // The buttons are gathered once and not per frame, so one added to the tablet afterwards is
    // not found by the beams.
    for (eng::Collider* collider : tablet.Object().GetComponentsInChildren<eng::Collider>(true))
        if (IsButton(*collider)) m_Buttons.emplace_back(collider);
    const std::shared_ptr<eng::Shader> lineShader = eng::Shader::Find("Line");
    const std::shared_ptr<eng::Shader> dotShader = eng::Shader::Find("Unlit");
    // It takes both shaders to draw anything: Draw shows a beam only when m_Mat exists, while
    // presses do not depend on it.
    if (lineShader && dotShader) {
        m_Mat = eng::Material::Create(lineShader, "Capture Pointer");
        m_Mat->SetBlend(eng::BlendMode::Alpha);
        m_DotMat = eng::Material::Create(dotShader, "Capture Pointer Dot");
        m_DotMat->SetBlend(eng::BlendMode::Alpha);
    } else {
        eng::LogWarning("[Quillmarch] Camera pointer: no shader for its line; it works unseen");
    }
    // The beams come after the materials because MakeBeam passes these on to the renderers it
    // builds.
    MakeBeam(m_Beams[0], Hand::Left, tag);
    MakeBeam(m_Beams[1], Hand::Right, tag);
    eng::LogInfo("[Quillmarch] Camera pointer: {} buttons on the tablet", m_Buttons.size());
}

void CapturePointer::MakeBeam(Beam& beam, Hand hand, std::string_view tag) {
    beam.hand = hand;
    eng::Transform& self = GetTransform();
    const std::string name = HandName(hand);
    auto probe = [&](const std::string& label, int layer, float radius) -> eng::GameObject& {
        eng::GameObject& object = eng::GameObject::Create(label, &self);
        object.SetLayer(layer);
        // A new probe waits at the parked place until a step or a press moves it.
        object.GetTransform().SetPosition(s_Parked);
        // CaptureButton compares this tag with its accepted one, so a pointer created with another
        // tag would draw its beam but trigger no button.
        object.SetTag(std::string(tag));
        eng::SphereCollider& sphere = object.AddComponent<eng::SphereCollider>();
        sphere.SetRadius(radius);
        sphere.SetTrigger(true);
        eng::Rigidbody& body = object.AddComponent<eng::Rigidbody>();
        // The probe is placed by code alone; as a free body it would be moved by forces and drift
        // from the finger.
        body.SetKinematic(true);
        body.SetUseGravity(false);
        return object;
    };
    // Each hand has two probes: this one follows the real fingertip for direct touches, the other
    // stands in for the finger when a button is pressed from afar.
    beam.touch = eng::Ref<eng::GameObject>(&probe("Fingertip " + name, Layers::Fingertip, TouchRadius));
    beam.press =
        eng::Ref<eng::SphereCollider>(probe("Fingertip, pointing " + name, Layers::Interactor, k_PressProbeRadius)
                                          .GetComponent<eng::SphereCollider>());

    auto line = [&](const std::string& label, eng::Curve width) -> eng::LineRenderer& {
        eng::GameObject& object = eng::GameObject::Create(label, &self);
        object.SetLayer(Layers::Overlay);
        eng::LineRenderer& drawn = object.AddComponent<eng::LineRenderer>();
        // Draw supplies world positions, so the place of the line's own object does not matter.
        drawn.SetUseWorldSpace(true);
        drawn.SetWidthMultiplier(1.0f);
        drawn.SetWidthCurve(std::move(width));
        if (m_Mat) drawn.SetMaterial(m_Mat);
        drawn.SetCastShadows(false);
        drawn.SetReceiveShadows(false);
        drawn.SetEnabled(false);
        return drawn;
    };
    beam.line = eng::Ref<eng::LineRenderer>(&line("Line " + name, eng::Curve::Line(k_LineStartWidth, k_LineEndWidth)));
    beam.frame = eng::Ref<eng::LineRenderer>(&line("Frame " + name, eng::Curve::Constant(k_FrameWidth)));

    eng::GameObject& dot = eng::GameObject::Create("Dot " + name, &self);
    dot.SetLayer(Layers::Overlay);
    // The mesh is made on the first call and shared by both beams; Draw scales it to the dot's
    // width.
    static const std::shared_ptr<eng::Mesh> s_Ball =
        MannequinMesh::Ellipsoid("CapturePointerDot", eng::Vec3(0.0f), eng::Vec3(0.5f), 8, 12);
    dot.AddComponent<eng::MeshFilter>(s_Ball);
    eng::MeshRenderer& dotRenderer = dot.AddComponent<eng::MeshRenderer>(m_DotMat);
    dotRenderer.SetCastShadows(false);
    dotRenderer.SetReceiveShadows(false);
    dot.SetActive(false);
    beam.dot = eng::Ref<eng::GameObject>(&dot);
    beam.dotRenderer = eng::Ref<eng::Renderer>(&dotRenderer);
}

// The null test comes first because callers pass whatever a stored reference yields, which may be
// nothing.
bool CapturePointer::Usable(const eng::Collider* collider) {
    return collider && collider->Enabled() && collider->Object().ActiveInHierarchy() && !collider->IsDestroying();
}

// Moves a point in the plane through the button's centre out to just before its face. A button's
// forward points away from the player, hence the minus. A box 0.02 m deep at scale 1 gives 0.010 +
// 0.003 = 0.013 m.
eng::Vec3 CapturePointer::Front(const eng::Collider& collider, eng::Vec3 point) {
    const eng::Transform& at = collider.GetTransform();
    float toward = k_FrontGap;
    if (const auto* box = dynamic_cast<const eng::BoxCollider*>(&collider))
        toward += 0.5f * box->Size().z * std::abs(at.LossyScale().z);
    return point - toward * at.Forward();
}

// Names at most three parents and stops below the tablet: an Icon in a Button in a Row on the
// tablet gives "Row/Button/Icon".
std::string CapturePointer::PathOf(const eng::Transform& transform) const {
    constexpr int k_Ancestors = 3;
    const eng::GameObject* tablet = m_Tablet.Get();
    std::string path = transform.Object().Name();
    const eng::Transform* at = transform.Parent();
    for (int i = 0; i < k_Ancestors && at && (!tablet || at != &tablet->GetTransform()); ++i, at = at->Parent())
        path = at->Object().Name() + "/" + path;
    return path;
}

bool CapturePointer::AnyPressed() const {
    for (const Beam& beam : m_Beams)
        if (!beam.pressed.IsEmpty()) return true;
    return false;
}

// Measures the distance from the touch probes to the buttons instead of relying on the in-use
// flag, so Press can use it to check that flag.
bool CapturePointer::AnyTouching() const {
    for (const Beam& beam : m_Beams) {
        const eng::GameObject* touch = beam.touch.Get();
        if (!touch) continue;
        const eng::Vec3 at = touch->GetTransform().Position();
        // A parked probe lies below this height and belongs to no finger at work.
        if (at.y < k_ParkedBelow) continue;
        for (const auto& ref : m_Buttons) {
            const eng::Collider* button = ref.Get();
            if (Usable(button) && eng::Length(button->ClosestPoint(at) - at) <= TouchRadius) return true;
        }
    }
    return false;
}

// Picks the button nearest to where the beam crosses its plane, not the one nearest to the hand.
// On a tie the earlier button in the list stays.
CapturePointer::Found CapturePointer::FindButton(eng::Vec3 origin, eng::Vec3 direction,
                                                 const eng::Collider* sticky) const {
    Found found;
    float best = std::numeric_limits<float>::infinity();
    eng::Collider* kept = nullptr;
    eng::Vec3 keptPoint{0.0f};
    for (const auto& ref : m_Buttons) {
        eng::Collider* button = ref.Get();
        if (!Usable(button)) continue;
        const eng::Vec3 face = button->GetTransform().Forward();
        const float facing = eng::Dot(direction, face);
        // The cosine limit of 0.2 lets the beam slant up to about 78 degrees from the face's
        // forward. A beam from behind has a negative value and is refused too.
        if (facing < k_LeastFacing) continue;
        // Distance along the beam to the plane through the button's centre. With the plane 0.5 m
        // ahead and a facing of 0.5, t is 1.0 m. The facing test above keeps the divisor well away
        // from zero.
        const float t = eng::Dot(face, BoundsCentre(*button) - origin) / facing;
        // Written as a negated range so that a t that is not a number is refused as well.
        if (!(t > 0.0f && t <= Reach)) continue;
        const eng::Vec3 q = origin + t * direction;
        const eng::Vec3 c = button->ClosestPoint(q);
        float distance = eng::Length(c - q);
        // Keeps the beam from flickering between neighbours: a current button missed by 4 mm
        // counts as -2 mm and still beats another one hit squarely at 0.
        if (button == sticky) distance -= k_StickyBonus;
        if (distance < best) {
            best = distance;
            kept = button;
            // Within Snap the end is pulled onto the button; farther off it stays where the beam
            // really crosses the plane.
            keptPoint = distance <= Snap ? c : q;
        }
    }
    // Past Glance the result is empty. Between Snap and Glance it carries a point and the glance
    // mark but no button, so the beam is drawn faintly and nothing can be pressed.
    if (!kept || best > Glance) return found;
    found.point = Front(*kept, keptPoint);
    if (best <= Snap)
        found.button = kept;
    else
        found.glance = true;
    return found;
}

const AvatarView* CapturePointer::FindBody() {
    // Asked first on each call, so the networked player's avatar takes over from a remembered
    // lobby figure as soon as it exists.
    if (const NetworkPlayer* local = NetworkPlayer::Local()) {
        if (const AvatarView* avatar = local->avatar.Get()) return avatar;
    }
    // In the lobby no replicated player exists yet: the lobby's own figure of the player stands in.
    // A scene search is dear, so one is made at most once a second while none is known.
    if (!m_Lobby.Get()) {
        const double now = eng::Time::UnscaledNow();
        if (now < m_NextLook) return nullptr;
        // Set before the search, so a search that finds nothing also waits its full interval.
        m_NextLook = now + k_LookInterval;
        const std::vector<LobbyBody*> found = eng::Scene::FindAll<LobbyBody>();
        if (found.empty()) return nullptr;
        m_Lobby = eng::Ref<LobbyBody>(found.front());
    }
    return m_Lobby.Get()->avatar.Get();
}

bool CapturePointer::FingerOf(const AvatarView* body, Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along) {
    return body != nullptr && body->IndexFinger(hand, tip, knuckle, along);
}

// StepBeam uses the rig without testing it, so the checks here must come before it.
void CapturePointer::OnLateFrame() {
    const eng::GameObject* tablet = m_Tablet.Get();
    const LocalPlayerRig* rig = m_Rig.Get();
    if (tablet && tablet->ActiveInHierarchy() && rig && rig->IsValid()) {
        if (!m_WasOn) {
            m_WasOn = true;
            // Coming into use starts with a clear flag; one left set from before would make the
            // buttons refuse each press.
            CaptureController::SetInUse(false);
        }
        const AvatarView* body = FindBody();
        StepBeam(m_Beams[0], body);
        StepBeam(m_Beams[1], body);
        return;
    }
    // Runs only on the change from on to off, so the flag is not cleared again each frame while
    // the tablet is away.
    if (m_WasOn) ReleaseAll();
    m_WasOn = false;
}

// Moves one hand through a frame. The order matters: the aim is settled first, then an ended press
// is released, then a new one may begin, and drawing comes last to show the result.
void CapturePointer::StepBeam(Beam& beam, const AvatarView* body) {
    LocalPlayerRig& rig = *m_Rig.Get();
    const eng::GameObject* controller = (beam.hand == Hand::Left ? rig.leftController : rig.rightController).Get();
    eng::Collider* target = m_DebugTarget.Get();
    const bool debugAim = target && beam.hand == Hand::Right;
    bool free = controller != nullptr;
    if (free && !debugAim) {
        bool support = false;
        // A hand that holds something, by the rig's account or as a prop, does not point. Debug
        // aim skips this test but still needs a controller.
        free = rig.HandUsable(beam.hand) && !rig.HandHolding(beam.hand) && !PhysProp::HeldBy(beam.hand, support);
    }
    eng::Vec3 tip{0.0f};
    eng::Vec3 knuckle{0.0f};
    eng::Vec3 measured{0.0f};
    // The body's index finger, as posed this frame; without one, the controller's fingertip point.
    if (free && !FingerOf(body, beam.hand, tip, knuckle, measured)) {
        // With only one point known, the beam both starts and is drawn from the fingertip.
        tip = knuckle = UiPoke::Tip(controller->GetTransform());
        measured = controller->GetTransform().Forward();
    }
    if (debugAim) {
        const eng::Vec3 front = Front(*target, BoundsCentre(*target));
        const eng::Transform& at = target->GetTransform();
        // The scripted finger stands about 0.33 m from the button's front and aims straight at it,
        // from slightly below and to the side.
        tip = knuckle = front - k_AimBack * at.Forward() - k_AimDown * eng::k_Up + k_AimRight * at.Right();
        measured = Normalised(front - tip);
    }
    // Parking the touch probe keeps a busy hand from brushing buttons, and makes a scripted finger
    // act through the beam alone.
    if (eng::GameObject* touch = beam.touch.Get()) MoveProbe(*touch, free && !debugAim ? tip : s_Parked);

    Found found;
    if (free) {
        if (!debugAim && beam.hasDir) {
            // The exponential makes the smoothing independent of frame rate: at 1/72 s the beam
            // turns about 26% of the way, and two such steps equal one of 1/36 s, about 46%.
            const float share = 1.0f - std::exp(-k_Steering * eng::Time::Delta());
            beam.dir = Normalised(SlerpDirection(beam.dir, measured, share));
        } else {
            // The first direction after a break is taken as it is, so the beam does not swing over
            // from where it pointed before.
            beam.dir = measured;
        }
        beam.hasDir = true;
        // A held button has the first claim to the sticky bonus, then the one pointed at last.
        const eng::Collider* sticky = beam.pressed ? beam.pressed.Get() : beam.over.Get();
        found = FindButton(knuckle, beam.dir, sticky);
        // Close to the tip the beam gives way to the touch probe, so one finger does not work a
        // button in both ways. The search starts at the knuckle, but nearness is measured from the
        // tip.
        if (!debugAim && (found.button || found.glance) &&
            eng::LengthSquared(found.point - tip) < TouchRange * TouchRange)
            found = Found{};
    } else {
        beam.hasDir = false;
    }

    const float value = debugAim ? (m_DebugDown ? 1.0f : 0.0f) : rig.GetFingerInput(beam.hand).trigger;
    // One threshold applies while the trigger is up and another while it is down, so a trembling
    // finger does not press repeatedly. A hand that is no longer free counts as up.
    const bool down = free && value > (beam.down ? ReleaseAt : PressAt);
    // Sliding the beam off the button does not end a press; only the trigger, a hand no longer
    // free or an unusable button does.
    if (!beam.pressed.IsEmpty() && (!down || !Usable(beam.pressed.Get()))) Release(beam);
    if (beam.over.Get() != found.button) {
        beam.over = eng::Ref<eng::Collider>(found.button);
        // The pulse marks the change to a new button, not each frame on it, and stays silent
        // during a press.
        if (found.button && beam.pressed.IsEmpty()) rig.SendHaptic(beam.hand, k_HoverPulse, k_HoverPulseTime);
    }
    // Only the moment the trigger goes down counts: pulling it beside a button and then sliding on
    // does nothing. beam.down is therefore updated after this test.
    if (down && !beam.down && found.button && beam.pressed.IsEmpty()) Press(beam, *found.button);
    beam.down = down;
    Draw(beam, free, tip, found.button, found.point, found.glance);
}

void CapturePointer::Press(Beam& beam, eng::Collider& button) {
    // A flag that is set while no beam presses and no fingertip touches is left over. It is
    // cleared before TriggerEnter, which would otherwise refuse the press.
    if (CaptureController::InUse() && !AnyPressed() && !AnyTouching()) CaptureController::SetInUse(false);
    eng::SphereCollider* probe = beam.press.Get();
    if (!probe) return;
    const eng::Transform& at = button.GetTransform();
    // The probe goes 3 cm in front of the button, so it stands on the player's side as a pressing
    // finger would.
    MoveProbe(probe->Object(), at.Position() - k_PressProbeAhead * at.Forward());
    if (CaptureButton* receiver = button.GetComponent<CaptureButton>()) receiver->TriggerEnter(*probe);
    beam.pressed = eng::Ref<eng::Collider>(&button);
    if (LocalPlayerRig* rig = m_Rig.Get()) rig->SendHaptic(beam.hand, k_PressPulse, k_PressPulseTime);
}

void CapturePointer::Release(Beam& beam) {
    eng::Collider* button = beam.pressed.Get();
    beam.pressed.Reset();
    eng::SphereCollider* probe = beam.press.Get();
    if (button && button->Object().ActiveInHierarchy()) {
        // The button ends a press only for the collider that began it, so this must be the same
        // probe that Press passed in.
        if (CaptureButton* receiver = button->GetComponent<CaptureButton>(); receiver && probe)
            receiver->TriggerExit(*probe);
    } else {
        // The button went away mid-press and will never hear the finger leave.
        CaptureController::SetInUse(false);
    }
    if (probe) MoveProbe(probe->Object(), s_Parked);
}

void CapturePointer::ReleaseAll() {
    for (Beam& beam : m_Beams) {
        if (!beam.pressed.IsEmpty()) Release(beam);
        beam.over.Reset();
        beam.down = false;
        beam.hasDir = false;
        if (eng::GameObject* touch = beam.touch.Get()) MoveProbe(*touch, s_Parked);
        if (eng::LineRenderer* line = beam.line.Get()) line->SetEnabled(false);
        if (eng::LineRenderer* frame = beam.frame.Get()) frame->SetEnabled(false);
        if (eng::GameObject* dot = beam.dot.Get()) dot->SetActive(false);
    }
    // Cleared even when no beam was pressing, since a touch probe may have been on a button when
    // it was parked above.
    CaptureController::SetInUse(false);
}

void CapturePointer::Draw(Beam& beam, bool free, eng::Vec3 tip, eng::Collider* found, eng::Vec3 point, bool glance) {
    eng::Collider* pressed = beam.pressed.Get();
    // A pressed button is shown in preference to the one now pointed at.
    eng::Collider* shown = pressed ? pressed : found;
    eng::Vec3 end = point;
    // When the aim has slid off the held button, the beam still ends at that button's front
    // centre, which shows what is being pressed.
    if (pressed && pressed != found) end = Front(*pressed, BoundsCentre(*pressed));
    // A missing material hides the beam here and nowhere else, so presses go on without it.
    const bool visible = free && m_Mat && (shown || glance);
    // At a glance shown is null and the cast gives null, so no frame is drawn around a button that
    // cannot be pressed yet.
    const auto* box = dynamic_cast<const eng::BoxCollider*>(shown);
    eng::LineRenderer* line = beam.line.Get();
    eng::LineRenderer* frame = beam.frame.Get();
    eng::GameObject* dot = beam.dot.Get();
    if (line) line->SetEnabled(visible);
    if (frame) frame->SetEnabled(visible && box);
    if (dot && dot->ActiveSelf() != visible) dot->SetActive(visible);
    if (!visible) return;

    eng::Color color = pressed ? k_PressedColor : eng::Color{1.0f, 1.0f, 1.0f, shown ? k_AlphaOver : k_AlphaGlance};
    // The ends are shares of this alpha: over a button, 0.95 gives 0.19 at the finger and 0.665 at
    // the button, so the line grows stronger toward its goal.
    const float base = color.a;
    if (line) {
        const std::array<eng::Vec3, 2> points = {tip, end};
        line->SetPositions(points);
        line->SetColors({color.r, color.g, color.b, base * k_LineStartAlpha},
                        {color.r, color.g, color.b, base * k_LineEndAlpha});
    }
    if (dot) {
        const float size = pressed ? k_DotPressed : (shown ? k_DotOver : k_DotGlance);
        dot->GetTransform().SetPosition(end);
        dot->GetTransform().SetLocalScale(eng::Vec3(size));
        if (eng::Renderer* drawn = beam.dotRenderer.Get()) {
            m_Block.SetColor("_BaseColor", color);
            drawn->SetPropertyBlock(m_Block);
        }
    }
    if (frame && box) {
        const eng::Vec3 c = box->Center();
        const eng::Vec3 s = box->Size();
        const eng::Transform& at = box->GetTransform();
        // The near side is the one with the smaller local z, because forward runs away from the
        // player.
        const float z = c.z - 0.5f * s.z;
        // Keeps the frame clear of the face it outlines. It is added after the change to world
        // space, so the button's scale does not alter the gap.
        const eng::Vec3 lift = -k_FrontGap * at.Forward();
        m_Corners[0] = at.TransformPoint({c.x - 0.5f * s.x, c.y - 0.5f * s.y, z}) + lift;
        m_Corners[1] = at.TransformPoint({c.x - 0.5f * s.x, c.y + 0.5f * s.y, z}) + lift;
        m_Corners[2] = at.TransformPoint({c.x + 0.5f * s.x, c.y + 0.5f * s.y, z}) + lift;
        m_Corners[3] = at.TransformPoint({c.x + 0.5f * s.x, c.y - 0.5f * s.y, z}) + lift;
        // The loop is closed by coming back to the first corner.
        const std::array<eng::Vec3, 5> loop = {m_Corners[0], m_Corners[1], m_Corners[2], m_Corners[3], m_Corners[0]};
        frame->SetPositions(loop);
        frame->SetColors(color, color);
    }
}

void CapturePointer::OnDestroy() {
    m_Mat.reset();
    m_DotMat.reset();
}

}  // namespace qm
