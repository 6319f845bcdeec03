/*
 * Builds the local player's object tree when the template is made: a root that carries the
 * movement, a tracked head, and two mirrored controllers. Each part is created before whatever
 * refers to it, so the rig component comes near the end and collects references to the rest, and
 * the physical hands come last because they point at the rig. Tracking drives only the head and
 * the two controller objects; the objects under them follow through the hierarchy.
 */
#include "content/RigTemplate.h"

#include "content/GhostHandMesh.h"
#include "content/HeadEffects.h"
#include "engine/audio/AudioListener.h"
#include "engine/interaction/CharacterCapsule.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/interaction/Locomotion.h"
#include "engine/interaction/PlaySpace.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/tracking/HapticPlayer.h"
#include "engine/tracking/TrackedPoseDriver.h"
#include "game/core/Layers.h"
#include "game/core/startup/PostFxPolicy.h"
#include "game/phys/PhysHands.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {
namespace {

using eng::InputControl;

constexpr float k_HeadNearClip = 0.02f;                       // m; a hand close to the face still shows
constexpr eng::Color k_GhostColor{0.55f, 0.8f, 1.0f, 0.35f};  // a pale see-through blue

// Carries what BuildController made to BuildRig, which copies the pointers into the rig. It owns
// nothing: the objects and components live in the scene, so the struct can go when BuildRig
// returns.
struct Controller {
    eng::GameObject* object = nullptr;
    eng::GrabInteractor* interactor = nullptr;
    eng::HapticPlayer* haptics = nullptr;
    eng::Renderer* ghost = nullptr;
};

// Depth writes are off so that the see-through hand does not hide transparent things drawn after
// it. Each call makes a new material, so the two ghosts do not share one and a change to one
// leaves the other alone.
std::shared_ptr<eng::Material> GhostMaterial() {
    auto material = eng::Material::Create("Unlit");
    material->SetBlend(eng::BlendMode::Alpha);
    material->SetRenderQueue(eng::k_QueueTransparent);
    material->SetDepthWrite(false);
    material->SetColor("_BaseColor", k_GhostColor);
    return material;
}

// One function serves both sides, with `left` choosing the names, the tracked node, the handedness
// and the mesh, so a change here reaches both hands.
Controller BuildController(eng::GameObject& root, bool left) {
    Controller built;
    eng::GameObject& controller =
        eng::GameObject::Create(left ? "LeftController" : "RightController", &root.GetTransform());
    const eng::Handedness hand = left ? eng::Handedness::Left : eng::Handedness::Right;
    // The pose driver sits on the controller alone; the interactor, its attach point and the ghost
    // are below it and move along.
    controller.AddComponent<eng::TrackedPoseDriver>(left ? eng::TrackedNode::LeftHand : eng::TrackedNode::RightHand);
    built.object = &controller;
    built.haptics = &controller.AddComponent<eng::HapticPlayer>(hand);

    eng::GameObject& grab =
        eng::GameObject::Create(left ? "LeftInteractor" : "RightInteractor", &controller.GetTransform());
    // The interactor's layer collides with nothing, so the reach of a hand never pushes anything.
    grab.SetLayer(Layers::Interactor);
    built.interactor = &grab.AddComponent<eng::GrabInteractor>(hand);
    eng::GameObject& attach = eng::GameObject::Create("Attach", &grab.GetTransform());
    // The attach point is a child of the interactor it is set on, so the interactor has to exist
    // first.
    built.interactor->SetAttachTransform(&attach);

    eng::GameObject& ghost = eng::GameObject::Create(left ? "LeftGhost" : "RightGhost", &controller.GetTransform());
    ghost.AddComponent<eng::MeshFilter>(GhostHandMesh(left));
    auto& renderer = ghost.AddComponent<eng::MeshRenderer>(GhostMaterial());
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    built.ghost = &renderer;
    return built;
}

// Builds each action in place from its input control. The sides are not symmetric: the stick click
// is bound for the left hand only, and the menu has a single action.
void BindActions(LocalPlayerRig& rig) {
    rig.headTracked.emplace(InputControl::HeadTracked);
    rig.headTrackingState.emplace(InputControl::HeadTrackingState);
    rig.leftTracked.emplace(InputControl::LeftTracked);
    rig.leftTrackingState.emplace(InputControl::LeftTrackingState);
    rig.rightTracked.emplace(InputControl::RightTracked);
    rig.rightTrackingState.emplace(InputControl::RightTrackingState);
    rig.leftPrimary.emplace(InputControl::LeftPrimary);
    rig.rightPrimary.emplace(InputControl::RightPrimary);
    rig.leftSecondary.emplace(InputControl::LeftSecondary);
    rig.rightSecondary.emplace(InputControl::RightSecondary);
    rig.menu.emplace(InputControl::Menu);
    rig.leftStickClick.emplace(InputControl::LeftStickClick);
    rig.leftGripValue.emplace(InputControl::LeftGrip);
    rig.leftTriggerValue.emplace(InputControl::LeftTrigger);
    rig.rightGripValue.emplace(InputControl::RightGrip);
    rig.rightTriggerValue.emplace(InputControl::RightTrigger);
}

// The movement components go on the root because moving it carries the head and both controllers
// along.
void BuildRig(eng::GameObject& root) {
    root.SetLayer(Layers::PlayerCapsule);
    auto& space = root.AddComponent<eng::PlaySpace>();
    auto& capsule = root.AddComponent<eng::CharacterCapsule>();
    auto& snap = root.AddComponent<eng::SnapTurn>();
    auto& move = root.AddComponent<eng::ContinuousMove>();

    eng::GameObject& head = eng::GameObject::Create("Head", &root.GetTransform());
    head.AddComponent<eng::TrackedPoseDriver>(eng::TrackedNode::Head);
    auto& camera = head.AddComponent<eng::Camera>();
    // Only the near plane changes; the far plane is read back from the camera and passed on as it
    // was.
    camera.SetClipPlanes(k_HeadNearClip, camera.FarClip());
    // The player's eyes are the program's main camera and its ears.
    head.SetTag("MainCamera");
    head.AddComponent<PostFxPolicy>();
    head.AddComponent<eng::AudioListener>();
    BuildHeadEffects(head);
    // The play space and the capsule were added before there was a head, so both are given it
    // here.
    space.SetHead(&head);
    capsule.SetHead(&head);

    const Controller left = BuildController(root, true);
    const Controller right = BuildController(root, false);

    auto& rig = root.AddComponent<LocalPlayerRig>();
    rig.origin = space;
    rig.headCamera = camera;
    rig.characterController = capsule;
    rig.leftController = left.object;
    rig.rightController = right.object;
    rig.leftInteractor = left.interactor;
    rig.rightInteractor = right.interactor;
    // Both ways of moving are listed through their common base, so code holding the list can treat
    // them alike. A new one has to be added here as well as to the root.
    rig.locomotion = {eng::Ref<eng::LocomotionBehaviour>(snap), eng::Ref<eng::LocomotionBehaviour>(move)};
    rig.leftHaptics = left.haptics;
    rig.rightHaptics = right.haptics;
    rig.leftGhost = left.ghost;
    rig.rightGhost = right.ghost;
    BindActions(rig);
    root.AddComponent<PhysHands>().rig = rig;
}

}  // namespace

// BuildRig is passed as a function and not called on this line.
void RegisterRigTemplate() { eng::Templates::Register(k_RigTemplate, BuildRig); }

}  // namespace qm
