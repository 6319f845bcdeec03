#include "content/items/ContentTemplates.h"

#include <cctype>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "content/art/ContentMaterials.h"
#include "content/art/Paint.h"
#include "content/items/HeldItemBodies.h"
#include "content/items/ItemModels.h"
#include "content/items/PropBodies.h"
#include "content/items/PropShapes.h"
#include "content/items/RangedParts.h"
#include "engine/render/Renderer.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/config/ShieldDefinition.h"
#include "game/phys/NetworkProp.h"

namespace qm {

namespace {

// The lower-case name a prop goes by in a sentence.
std::string PropTitle(std::string_view name) {
    std::string title(name);
    for (char& c : title) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return title;
}

// A template whose root draws the painted model.
void RegisterModel(std::string_view name, std::function<ShapeBuilder()> model) {
    if (eng::Templates::Has(name)) return;
    eng::Templates::Register(std::string(name), [name, model](eng::GameObject& root) {
        MakePainted(std::string(name) + "Model", &root.GetTransform(), model());
        AddHeldItemParts(root, name);
        AddProjectileParts(root, name);
    });
}

// A prop's template: the painted model with its body, colliders and prop behaviour.
void RegisterProp(std::string_view name, std::function<ShapeBuilder()> model) {
    if (eng::Templates::Has(name)) return;
    eng::Templates::Register(std::string(name), [name, model](eng::GameObject& root) {
        MakePainted(std::string(name) + "Model", &root.GetTransform(), model());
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

void RegisterContentTemplates() {
    using namespace templates;
    RegisterModel(k_Longsword, [] { return LongswordModel(); });
    if (!eng::Templates::Has(k_Shield)) {
        eng::Templates::Register(std::string(k_Shield), [](eng::GameObject& root) {
            const ContentMaterials& m = ContentMaterials::Get();
            eng::GameObject& model = eng::GameObject::Create("ShieldModel", &root.GetTransform());
            model.AddComponent<eng::MeshFilter>(ShieldModel(ShieldDefinition{}));
            model.AddComponent<eng::MeshRenderer>().SetMaterials({m.timber, m.iron});
            AddHeldItemParts(root, k_Shield);
        });
    }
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
