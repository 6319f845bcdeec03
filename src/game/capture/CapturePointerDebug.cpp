// The pointer's text commands: listing the tablet's buttons, reporting its state, and aiming the
// right-hand beam at a button named by part of its path, so that scripted pictures can show the
// tablet in use.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/physics/Colliders.h"
#include "engine/render/Bounds.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/capture/CaptureKit.h"
#include "game/capture/CapturePointer.h"
#include "game/player/AvatarView.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {
namespace {

const char* Bool(bool value) { return value ? "True" : "False"; }

// Each number is followed by its digit count, which fills the inner braces as the precision: the
// vector 1, 2.5, 0 with two digits gives (1.00, 2.50, 0.00).
std::string Vec(eng::Vec3 v, int digits) {
    return fmt::format("({:.{}f}, {:.{}f}, {:.{}f})", v.x, digits, v.y, digits, v.z, digits);
}

// The component's own type name, without its namespace.
std::string TypeName(const eng::Component& component) {
    // Through a reference to a polymorphic class, typeid gives the type of the object itself, so a
    // component held by its base still reports its derived class.
    const char* mangled = typeid(component).name();
    int status = 0;
    // The demangler hands back a malloc'd buffer or null, hence std::free as the deleter and the
    // fall-back to the raw name on failure.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && readable ? readable.get() : mangled;
    // For qm::CapturePointer the last colons are found at 2, and the name from 4 on is kept:
    // CapturePointer.
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

// Fixed words are matched first; anything else is split into a verb and a part of a button's path.
// Aiming and pressing only set m_DebugTarget and m_DebugDown here, so the answer says which button
// was chosen, not what a press did.
std::string CapturePointer::DebugCommand(std::string_view command) {
    if (command.empty() || command == "list") {
        std::string answer = fmt::format("{} buttons:", m_Buttons.size());
        for (const auto& ref : m_Buttons) {
            const eng::Collider* button = ref.Get();
            if (!button) continue;
            answer += Usable(button) ? "\n  " : "\n  (hidden) ";
            answer += PathOf(button->GetTransform());
        }
        return answer;
    }
    if (command == "state") return StateText();
    if (command == "off") {
        m_DebugTarget.Reset();
        m_DebugDown = false;
        return "off";
    }
    if (command == "release") {
        m_DebugDown = false;
        return "released";
    }
    // The first colon splits: press:video becomes the verb press and the part video, and a later
    // colon stays in the part. Without a colon the whole command is the verb and the part is
    // empty.
    const size_t colon = command.find(':');
    const std::string_view verb = command.substr(0, colon);
    const std::string_view part = colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
    for (const auto& ref : m_Buttons) {
        eng::Collider* button = ref.Get();
        // Comes before the pointer is used below, which relies on Usable turning down a null
        // collider.
        if (!Usable(button)) continue;
        const std::string path = PathOf(button->GetTransform());
        // The first match in the order of m_Buttons wins, so a part found in several paths needs
        // to be longer to reach a later one.
        if (!ContainsIgnoringCase(path, part)) continue;
        m_DebugTarget = eng::Ref<eng::Collider>(button);
        // Any verb but press only aims, and it also lets go of a press that an earlier command
        // held.
        m_DebugDown = verb == "press";
        return fmt::format("{} {} (in use: {})", verb, path, Bool(CaptureController::InUse()));
    }
    return fmt::format("no button named '{}'", part);
}

std::string CapturePointer::StateText() {
    const eng::GameObject* tablet = m_Tablet.Get();
    const LocalPlayerRig* rig = m_Rig.Get();
    const AvatarView* body = FindBody();
    std::string text =
        fmt::format("tablet out {}, rig {}, running {}, line material {}, body {}, one-at-a-time flag {}",
                    Bool(tablet && tablet->ActiveInHierarchy()), Bool(rig && rig->IsValid()), Bool(m_WasOn),
                    Bool(m_Mat != nullptr), Bool(body != nullptr), Bool(CaptureController::InUse()));
    if (tablet)
        text += fmt::format("\n  tablet at {}, its +Z {}", Vec(tablet->GetTransform().Position(), 2),
                            Vec(tablet->GetTransform().Forward(), 2));
    auto pathOr = [this](const eng::Ref<eng::Collider>& ref) {
        const eng::Collider* collider = ref.Get();
        return collider ? PathOf(collider->GetTransform()) : std::string("nothing");
    };
    for (const Beam& beam : m_Beams) {
        const eng::LineRenderer* line = beam.line.Get();
        const eng::GameObject* touch = beam.touch.Get();
        eng::Vec3 tip, knuckle, along;
        // A finger counts as found only when it has a length: tip and knuckle apart.
        const bool finger = FingerOf(body, beam.hand, tip, knuckle, along) && tip != knuckle;
        text += fmt::format(
            "\n  {}: finger found {}, over {}, pressed {}, trigger down {}, line shown {}, pointing {}, fingertip "
            "probe at {}",
            beam.hand == Hand::Left ? "Left" : "Right", Bool(finger), pathOr(beam.over), pathOr(beam.pressed),
            Bool(beam.down), Bool(line && line->Enabled()), Vec(beam.dir, 2),
            Vec(touch ? touch->GetTransform().Position() : s_Parked, 2));
    }
    if (const eng::Collider* target = m_DebugTarget.Get()) {
        const eng::Transform& at = target->GetTransform();
        eng::Vec3 size{0.0f};
        if (const auto* box = dynamic_cast<const eng::BoxCollider*>(target)) {
            // Bounds takes half sizes, so the box size is halved going in and the world extents
            // doubled coming out; other collider shapes keep the zero size.
            const eng::Bounds local{box->Center(), box->Size() * 0.5f};
            size = local.Transformed(at.LocalToWorld()).extents * 2.0f;
        }
        text += fmt::format("\n  target {}: at {}, box middle {}, size {}, its +Z {}, down {}", PathOf(at),
                            Vec(at.Position(), 3), Vec(at.TransformPoint(target->Center()), 3), Vec(size, 3),
                            Vec(at.Forward(), 2), Bool(m_DebugDown));
        for (const auto& component : target->Object().Components()) {
            if (!component) {
                text += " [missing]";
                continue;
            }
            text += " [" + TypeName(*component) + (component->Enabled() ? "" : " off") + "]";
        }
        // Only the first toggle found is reported; buttons that do not toggle are passed over.
        for (const CaptureButton* button : target->Object().GetComponentsInChildren<CaptureButton>(true)) {
            if (!button->toggle) continue;
            text += fmt::format(", toggle on {}", Bool(button->On()));
            break;
        }
    }
    return text;
}

}  // namespace qm
