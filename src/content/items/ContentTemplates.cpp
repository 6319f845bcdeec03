#include "content/items/ContentTemplates.h"

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "content/art/ContentMaterials.h"
#include "content/art/Paint.h"
#include "content/items/HeldItemBodies.h"
#include "content/items/ItemModels.h"
#include "content/items/PropBodies.h"
#include "content/items/PropShapes.h"
#include "content/items/RangedParts.h"
#include "engine/interaction/GrabInteractable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/config/ShieldDefinition.h"
#include "game/core/Layers.h"
#include "game/phys/NetworkProp.h"
#include "game/ui/DisplayWeapon.h"

namespace qm {

namespace {

// The lobby's twin of a held item: the same model and colliders and a body the hands can pick up,
// but no network object; it lies on the rack until taken and goes back there by itself.
void RegisterDisplay(std::string_view name, std::function<void(eng::GameObject&)> model) {
    if (!HeldItemKind(name)) return;
    const std::string display = DisplayTemplate(name);
    if (eng::Templates::Has(display)) return;
    eng::Templates::Register(display, [name, model](eng::GameObject& root) {
        model(root);
        root.SetLayer(Layers::Weapon);
        AddHeldItemColliders(root, name);
        eng::Rigidbody& body = root.AddComponent<eng::Rigidbody>();
        body.SetKinematic(true);
        body.SetInterpolate(true);
        eng::GrabInteractable& grab = root.AddComponent<eng::GrabInteractable>();
        grab.SetCarryMode(eng::CarryMode::FollowHand);
        root.AddComponent<DisplayWeapon>().grab = &grab;
    });
}

// The lower-case name a prop goes by in a sentence.
std::string PropTitle(std::string_view name) {
    std::string title(name);
    for (char& c : title) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return title;
}

// The painted model of a template, built for its first copy and drawn by every later one, so that
// like items share their draw calls.
std::function<const PaintedMesh&()> SharedModel(std::string_view name, std::function<ShapeBuilder()> model) {
    auto baked = std::make_shared<std::optional<PaintedMesh>>();
    return [name, model = std::move(model), baked]() -> const PaintedMesh& {
        if (!*baked) *baked = BakePainted(std::string(name) + "Model", model());
        return **baked;
    };
}

// A template whose root draws the painted model.
void RegisterModel(std::string_view name, std::function<ShapeBuilder()> model) {
    if (eng::Templates::Has(name)) return;
    auto shared = SharedModel(name, std::move(model));
    eng::Templates::Register(std::string(name), [name, shared](eng::GameObject& root) {
        MakePainted(std::string(name) + "Model", &root.GetTransform(), shared());
        AddHeldItemParts(root, name);
        AddProjectileParts(root, name);
    });
    RegisterDisplay(name, [name, shared](eng::GameObject& root) {
        MakePainted(std::string(name) + "Model", &root.GetTransform(), shared());
    });
}

// The shield's model, made for the first shield and shared by the rest.
std::shared_ptr<eng::Mesh> SharedShieldModel() {
    static std::weak_ptr<eng::Mesh> s_Model;
    std::shared_ptr<eng::Mesh> model = s_Model.lock();
    if (!model) {
        model = ShieldModel(ShieldDefinition{});
        s_Model = model;
    }
    return model;
}

// A prop's template: the painted model with its body, colliders and prop behaviour.
void RegisterProp(std::string_view name, std::function<ShapeBuilder()> model) {
    if (eng::Templates::Has(name)) return;
    auto shared = SharedModel(name, std::move(model));
    eng::Templates::Register(std::string(name), [name, shared](eng::GameObject& root) {
        MakePainted(std::string(name) + "Model", &root.GetTransform(), shared());
        AddPropPhysics(root, name);
        // Room props are replicated: the server sets them out and the touching client moves them.
        root.AddComponent<eng::NetEntity>();
        root.AddComponent<NetworkProp>().title = fmt::format("a {}", PropTitle(name));
    });
}

ShapeBuilder PropModel(void (*shape)(ShapeBuilder&, const Placement&)) {
    ShapeBuilder b = PaintedBuilder();
    shape(b, Placement{});
    return b;
}

}  // namespace

std::string DisplayTemplate(std::string_view item) { return "Display" + std::string(item); }

void RegisterContentTemplates() {
    using namespace templates;
    RegisterModel(k_Longsword, [] { return LongswordModel(); });
    if (!eng::Templates::Has(k_Shield)) {
        eng::Templates::Register(std::string(k_Shield), [](eng::GameObject& root) {
            const ContentMaterials& m = ContentMaterials::Get();
            eng::GameObject& model = eng::GameObject::Create("ShieldModel", &root.GetTransform());
            model.AddComponent<eng::MeshFilter>(SharedShieldModel());
            model.AddComponent<eng::MeshRenderer>().SetMaterials({m.timber, m.iron});
            AddHeldItemParts(root, k_Shield);
        });
    }
    RegisterDisplay(k_Shield, [](eng::GameObject& root) {
        const ContentMaterials& m = ContentMaterials::Get();
        eng::GameObject& model = eng::GameObject::Create("ShieldModel", &root.GetTransform());
        model.AddComponent<eng::MeshFilter>(SharedShieldModel());
        model.AddComponent<eng::MeshRenderer>().SetMaterials({m.timber, m.iron});
    });
    RegisterModel(k_Axe, [] { return AxeModel(); });
    RegisterModel(k_Mace, [] { return MaceModel(); });
    RegisterModel(k_Spear, [] { return SpearModel(); });
    RegisterModel(k_Bow, [] { return BowModel(); });
    RegisterModel(k_Crossbow, [] { return CrossbowModel(); });
    RegisterModel(k_Arrow, [] { return ArrowModel(); });
    RegisterModel(k_Bolt, [] { return BoltModel(); });
    RegisterModel(k_ArrowVisual, [] { return ArrowModel(); });
    RegisterModel(k_BoltVisual, [] { return BoltModel(); });
    RegisterProp(k_Crate, [] {
        ShapeBuilder b = PaintedBuilder();
        CrateShape(b, Placement{});
        return b;
    });
    RegisterProp(k_Plank, [] { return PropModel(PlankShape); });
    RegisterProp(k_Barrel, [] { return PropModel(BarrelShape); });
    RegisterProp(k_Bucket, [] { return PropModel(BucketShape); });
}

}  // namespace qm
