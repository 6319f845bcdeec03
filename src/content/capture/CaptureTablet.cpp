/*
 * Builds the tablet as a tree of game objects and registers the builder as a template. The root
 * carries the body, the grabbing and the controller; a turned child carries the screen, the status
 * line and three buttons, and two more children carry the lenses. BuildTablet hands the controller
 * references to the screen, the status text and the first-person object. The body mesh and the
 * button face mesh are shared between tablets, as is the body material while something still holds
 * it.
 */
#include "content/capture/CaptureTablet.h"

#include <array>
#include <string>

#include "content/art/ShapeBuilder.h"
#include "engine/interaction/GrabInteractable.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/capture/CaptureCamera.h"
#include "game/capture/CaptureKit.h"
#include "game/core/Layers.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// The tablet, in metres. Its root's +Z faces the player; the face side is a child turned about, so
// that its screen, labels and buttons read as every board does (+Z away from the reader).
constexpr eng::Vec3 k_BodySize{0.24f, 0.165f, 0.016f};
constexpr eng::Vec2 k_ScreenSize{0.208f, 0.117f};  // 16:9
// With this rise the screen spans y from -0.0445 to 0.0725 m, inside the body's half height of
// 0.0825. The buttons reach up to -0.051, which leaves 6.5 mm between them and the screen.
constexpr float k_ScreenRise = 0.014f;             // the screen sits above the middle, buttons below
constexpr float k_FaceGap = 0.0006f;               // in front of the body's face
constexpr eng::Vec3 k_ButtonSize{0.05f, 0.022f, 0.012f};
constexpr float k_ButtonRow = -0.062f;
// Centre to centre: buttons 0.05 m wide leave gaps of 14 mm, and the outer edges lie at 0.089 m,
// inside the body's half width of 0.12.
constexpr float k_ButtonSpacing = 0.064f;
constexpr float k_CaptionHeight = 0.0095f;  // m per line
constexpr float k_StatusHeight = 0.008f;
// Keep these in the proportion of k_ScreenSize (1280 / 720 = 0.208 / 0.117), or the picture is
// stretched on the screen.
constexpr int k_LensWidth = 1280;  // px
constexpr int k_LensHeight = 720;
constexpr float k_LensFov = 60.0f;    // degrees, vertical
constexpr float k_LensFar = 200.0f;   // m
constexpr float k_LensNear = 0.05f;   // m
constexpr float k_TabletMass = 0.6f;  // kg

constexpr std::string_view k_TrackingId = "quillmarch";

const eng::Color k_BodyColor{0.07f, 0.075f, 0.085f, 1.0f};
const eng::Color k_CaptionColor{0.9f, 0.9f, 0.88f, 1.0f};

std::shared_ptr<eng::Material> BodyMaterial() {
    // Held weakly: the material goes away with its last user, and the next call makes a new one.
    static std::weak_ptr<eng::Material> s_Shared;
    if (auto material = s_Shared.lock()) return material;
    auto material = eng::Material::Create(eng::Shader::Find("Lit"), "CaptureTabletBody");
    material->SetColor("_BaseColor", k_BodyColor);
    material->SetFloat("_Smoothness", 0.55f);
    s_Shared = material;
    return material;
}

// Makes a new material at each call, so a change to one button's face or to the screen leaves the
// others as they are. With culling off the quad is drawn from both sides.
std::shared_ptr<eng::Material> FlatMaterial(const char* name) {
    auto material = eng::Material::Create(eng::Shader::Find("Unlit"), name);
    material->SetCull(eng::CullMode::Off);
    return material;
}

std::shared_ptr<eng::Mesh> BodyMesh() {
    static std::shared_ptr<eng::Mesh> s_Mesh;
    if (s_Mesh) return s_Mesh;
    ShapeBuilder shape;
    shape.Box(0, Placement{}, k_BodySize);
    s_Mesh = shape.ToMesh("CaptureTabletBody");
    return s_Mesh;
}

// Adds a line of text that stays fixed to its parent instead of turning to the viewer. Callers use
// the returned label to reach the text renderer on the same object and set its sorting order.
WorldText& Label(eng::GameObject& parent, std::string_view text, eng::Vec3 at, float height) {
    eng::GameObject& object = eng::GameObject::Create("Caption", &parent.GetTransform());
    object.SetLayer(Layers::Tablet);
    object.GetTransform().SetLocalPosition(at);
    eng::TextRenderer& drawn = object.AddComponent<eng::TextRenderer>();
    drawn.SetCastShadows(false);
    WorldText& label = object.AddComponent<WorldText>();
    label.billboard = false;
    label.lineHeight = height;
    label.SetText(text, k_CaptionColor);
    return label;
}

eng::Camera& Lens(eng::GameObject& object) {
    object.AddComponent<CaptureLens>();
    eng::Camera& camera = object.AddComponent<eng::Camera>();
    camera.SetFieldOfView(k_LensFov);
    camera.SetClipPlanes(k_LensNear, k_LensFar);
    // Each lens gets a target of its own, so the two never draw over one another's picture.
    camera.SetTarget(eng::RenderTarget::Create(k_LensWidth, k_LensHeight, 24));
    // Only the lens the screen shows draws; the controller switches it on.
    camera.SetEnabled(false);
    return camera;
}

void Button(eng::GameObject& face, std::string_view name, std::string_view caption, CaptureAction action, bool toggle,
            float x) {
    eng::GameObject& object = eng::GameObject::Create(std::string(name), &face.GetTransform());
    object.SetLayer(Layers::Tablet);
    // Centred half its depth towards the reader (-Z), so the box spans z from 0 to -0.012 m in the
    // face's space and its back touches the body's face.
    object.GetTransform().SetLocalPosition({x, k_ButtonRow, -0.5f * k_ButtonSize.z});
    eng::BoxCollider& box = object.AddComponent<eng::BoxCollider>();
    box.SetSize(k_ButtonSize);
    // A trigger reports what enters it without pushing back.
    box.SetTrigger(true);
    CaptureButton& button = object.AddComponent<CaptureButton>();
    button.action = action;
    button.toggle = toggle;

    eng::GameObject& cap = eng::GameObject::Create("Face", &object.GetTransform());
    cap.SetLayer(Layers::Tablet);
    // Undoes the box's offset: 0.0054 m here is -0.0006 m in the face's space, just clear of the
    // body. The drawn face therefore lies at the back of the trigger, and a finger enters the box
    // before it reaches the picture. The caption below lies one more gap towards the reader.
    cap.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.5f * k_ButtonSize.z - k_FaceGap});
    static const std::shared_ptr<eng::Mesh> s_Cap = FlatQuad("CaptureButtonFace", k_ButtonSize.x, k_ButtonSize.y);
    cap.AddComponent<eng::MeshFilter>(s_Cap);
    eng::MeshRenderer& drawn = cap.AddComponent<eng::MeshRenderer>(FlatMaterial("CaptureButtonFace"));
    drawn.SetCastShadows(false);
    drawn.SetSortingOrder(1);
    button.face = eng::Ref<eng::Renderer>(&drawn);
    WorldText& label = Label(object, caption, {0.0f, -0.3f * k_CaptionHeight, 0.5f * k_ButtonSize.z - 2.0f * k_FaceGap},
                             k_CaptionHeight);
    label.GetComponent<eng::TextRenderer>()->SetSortingOrder(2);
}

void BuildTablet(eng::GameObject& root) {
    // Switched off before anything is added, so the parts stay inactive while the template is put
    // together.
    root.SetActive(false);
    root.SetLayer(Layers::Tablet);
    CaptureController& controller = root.AddComponent<CaptureController>();
    eng::Rigidbody& body = root.AddComponent<eng::Rigidbody>();
    body.SetMass(k_TabletMass);
    // It hangs where it was let go, as a screen in the air would.
    body.SetKinematic(true);
    body.SetUseGravity(false);
    // The solid box ends at z = 0.008 m, where the button triggers begin, so a hand can reach the
    // buttons without entering the body.
    root.AddComponent<eng::BoxCollider>().SetSize(k_BodySize);
    root.AddComponent<eng::GrabInteractable>().SetCarryMode(eng::CarryMode::FollowHand);
    root.AddComponent<eng::MeshFilter>(BodyMesh());
    root.AddComponent<eng::MeshRenderer>(BodyMaterial());

    // The face side, turned to the player.
    eng::GameObject& face = eng::GameObject::Create("Face", &root.GetTransform());
    face.SetLayer(Layers::Tablet);
    face.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.5f * k_BodySize.z});
    // The half turn makes the face's -Z the root's +Z, so negative z below means nearer to the
    // reader. It also swaps x, which puts a button at negative x on the reader's left.
    face.GetTransform().SetLocalRotation(eng::AngleAxis(180.0f, eng::k_Up));

    eng::GameObject& screen = eng::GameObject::Create("Screen", &face.GetTransform());
    screen.SetLayer(Layers::Tablet);
    screen.GetTransform().SetLocalPosition({0.0f, k_ScreenRise, -k_FaceGap});
    screen.AddComponent<eng::MeshFilter>(FlatQuad("CaptureScreen", k_ScreenSize.x, k_ScreenSize.y));
    eng::MeshRenderer& shown = screen.AddComponent<eng::MeshRenderer>(FlatMaterial("CaptureScreen"));
    shown.SetCastShadows(false);
    controller.screen = eng::Ref<eng::Renderer>(&shown);
    // Lies over the top edge of the screen, at y = 0.0661 m, three gaps out from the body and so
    // two in front of the picture. It starts empty, and the controller holds the reference through
    // which it can be filled.
    WorldText& status =
        Label(face, "", {0.0f, k_ScreenRise + 0.5f * k_ScreenSize.y - 0.8f * k_StatusHeight, -3.0f * k_FaceGap},
              k_StatusHeight);
    status.GetComponent<eng::TextRenderer>()->SetSortingOrder(2);
    controller.status = eng::Ref<WorldText>(&status);

    Button(face, "Record", "REC", CaptureAction::Record, true, -k_ButtonSpacing);
    Button(face, "Photo", "PHOTO", CaptureAction::Photo, false, 0.0f);
    Button(face, "Switch", "SWITCH", CaptureAction::SwitchLens, false, k_ButtonSpacing);

    // The back lens looks away from the player, at whatever the tablet is held up to.
    eng::GameObject& back = eng::GameObject::Create("Tablet Lens", &root.GetTransform());
    // One millimetre behind the body's back, so that the tablet itself is behind the lens and
    // stays out of the picture.
    back.GetTransform().SetLocalPosition({0.0f, 0.05f, -0.5f * k_BodySize.z - 0.001f});
    back.GetTransform().SetLocalRotation(eng::AngleAxis(180.0f, eng::k_Up));
    Lens(back);

    // The first-person lens sees what the player sees; the controller keeps it at the head.
    eng::GameObject& eye = eng::GameObject::Create("First Person", &root.GetTransform());
    // The lens is a child of the object given to the controller: moving that object carries the
    // lens along.
    eng::GameObject& eyeLens = eng::GameObject::Create("Head Lens", &eye.GetTransform());
    Lens(eyeLens);
    controller.firstPerson = eng::Ref<eng::GameObject>(&eye);
}

}  // namespace

void RegisterCaptureTablet() {
    // The settings go in before the template is registered, so they are in place by the time a
    // tablet can be made from it.
    CaptureSettings::Install(CaptureSettings{std::string(k_TrackingId)});
    eng::Templates::Register(std::string(CaptureCamera::TabletResource), BuildTablet);
}

}  // namespace qm
