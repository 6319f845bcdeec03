// The held items and loose props the game ships: the catalog against the account service, the
// definitions' rules, colliders that lie flush with the models, and a crate near the spawns.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../tools/accounts/Catalog.h"
#include "content/items/ContentTemplates.h"
#include "content/items/HeldItemBodies.h"
#include "content/items/ItemModels.h"
#include "content/PlayerTemplate.h"
#include "content/world/Arena.h"
#include "content/world/ArenaLayout.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Resources.h"
#include "game/combat/BladeModel.h"
#include "game/config/ConfigLoader.h"
#include "game/config/ShieldDefinition.h"
#include "game/core/Layers.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/gore/BladeBlood.h"
#include "game/player/AvatarView.h"
#include "game/phys/NetworkProp.h"
#include "game/phys/PropSpawner.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"
#include "game/weapons/rulings/HeldItemRules.h"

namespace qm {
namespace {

using eng::Vec3;

// Holds the shipped items to the places that must agree about them: the configuration file, the
// account service's catalog, the item templates, the models and the arena. The plain tests load
// the configuration from the source assets or ask for an item's definition by template name, and
// check values without a scene. The fixture tests first reset the process state, install a default
// configuration and register the templates, in that order, and then instantiate items, props and
// players. Collider checks bring each collider and each model down to an item-space box and
// compare the boxes.
GameConfig ShippedConfig() {
    eng::SetAssetRoot(QM_SOURCE_ASSETS);
    const std::optional<std::string> text = eng::ReadResourceText(GameConfig::ResourceFile);
    // The root points at the source assets only for this one read, so parsing and whatever the
    // test does later do not run with it.
    eng::SetAssetRoot({});
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded here
    // and the caller goes on with the default configuration.
    EXPECT_TRUE(text.has_value());
    return text ? LoadGameConfig(*text).config : GameConfig::CreateDefault();
}

// Every field of a definition as text, in declaration order, so that two can be compared whole.
struct FieldText {
    // One "name=value" entry per field, so a failed comparison of two lists shows which field
    // differs.
    std::vector<std::string> fields;
    // The definition's Visit calls this with each field's name and value. Branches that do not fit
    // the type are discarded at compile time, so enums and vectors never reach the plain
    // formatting at the end, which suits text, integers and flags.
    template <class T>
    void operator()(const char* name, const T& value) {
        if constexpr (std::is_enum_v<T>) {
            fields.push_back(fmt::format("{}={}", name, static_cast<int>(value)));
        } else if constexpr (std::is_same_v<T, Vec3>) {
            fields.push_back(fmt::format("{}={:.5f},{:.5f},{:.5f}", name, value.x, value.y, value.z));
        } else if constexpr (std::is_same_v<T, eng::Vec2>) {
            fields.push_back(fmt::format("{}={:.5f},{:.5f}", name, value.x, value.y));
        } else if constexpr (std::is_floating_point_v<T>) {
            // Five decimals absorb the rounding of a trip through the configuration text: 0.300001
            // and 0.3 both become 0.30000, while 0.3001 still differs.
            fields.push_back(fmt::format("{}={:.5f}", name, value));
        } else {
            fields.push_back(fmt::format("{}={}", name, value));
        }
    }
};

// Takes a copy, so Visit works on an object of its own and the caller's definition stays as it
// was.
std::vector<std::string> Fields(SwordDefinition d) {
    FieldText text;
    d.Visit(text);
    return text.fields;
}

TEST(HeldItemContent, TheShippedCatalogAgreesWithTheAccountServiceAndTheItemTemplates) {
    const GameConfig config = ShippedConfig();
    ASSERT_TRUE(config.catalog.has_value()) << "the shipped configuration lists the items";
    const WeaponCatalog& catalog = *config.catalog;
    // Must hold before the loop, which uses one index for both lists. The entries are therefore
    // matched by position, and the same items in another order would fail.
    ASSERT_EQ(catalog.entries.size(), accounts::k_Catalog.size());
    for (size_t i = 0; i < catalog.entries.size(); ++i) {
        const CatalogEntry& entry = catalog.entries[i];
        const accounts::CatalogItem& sold = accounts::k_Catalog[i];
        SCOPED_TRACE(entry.id);
        EXPECT_EQ(entry.id, sold.id);
        EXPECT_EQ(entry.displayName, sold.name);
        EXPECT_EQ(entry.listPrice, sold.price);
        // The service only tells shields from the rest, so a sword and an axe both compare false
        // with false here.
        EXPECT_EQ(entry.kind == ItemKind::Shield, sold.shield);
        ASSERT_EQ(HeldItemKind(entry.itemTemplate), entry.kind) << "its template makes an item of its kind";
        const std::optional<SwordDefinition> own = HeldItemDefinition(entry.itemTemplate);
        // Both must have a definition or both lack one; after this, testing one of them is enough
        // to read the other.
        ASSERT_EQ(own.has_value(), entry.definition.has_value());
        if (own) {
            EXPECT_EQ(Fields(*own), Fields(*entry.definition)) << "the template holds the catalog's definition";
            EXPECT_EQ(entry.definition->weaponId, entry.id);
            EXPECT_EQ(entry.definition->kind, entry.kind);
        }
    }
    EXPECT_EQ(catalog.starterPrimary, accounts::k_StarterPrimary);
    EXPECT_EQ(catalog.starterSecondary, accounts::k_StarterSecondary);
}

TEST(HeldItemContent, OnlyTheAxeFliesHaftsSlideAndTheMaceNeitherCutsNorStabs) {
    // value_or returns the catalog by value, and binding the loop to its member keeps that
    // temporary alive until the loop ends. Going through a function that returned a reference into
    // it would not.
    for (const CatalogEntry& entry : ShippedConfig().catalog.value_or(WeaponCatalog{}).entries) {
        if (!entry.definition) continue;
        const SwordDefinition& d = *entry.definition;
        SCOPED_TRACE(entry.id);
        // Checked both ways: an axe must be throwable and no other kind with a definition may be.
        EXPECT_EQ(d.throwable, entry.kind == ItemKind::Axe);
        const bool hafted =
            entry.kind == ItemKind::Axe || entry.kind == ItemKind::Mace || entry.kind == ItemKind::Spear;
        EXPECT_EQ(HeldItemRules::SlidingGrip(d), hafted);
        if (hafted) {
            EXPECT_GE(d.gripSlideMin, d.pommelY) << "the hand slides along the haft, not off its end";
            // The upper end of the slide must stay strictly below the start of the head, whereas
            // the lower end may coincide with the pommel.
            EXPECT_LT(d.gripSlideMax, d.bladeStartY);
        }
        if (entry.kind == ItemKind::Mace) {
            EXPECT_FALSE(d.canSlash);
            EXPECT_FALSE(d.canThrust);
            EXPECT_TRUE(d.strikes);
        }
    }
}

TEST(HeldItemContent, AMaceBlowAtASwingsSpeedKnocksAFighterDown) {
    const std::optional<SwordDefinition> mace = HeldItemDefinition(templates::k_Mace);
    ASSERT_TRUE(mace);
    const CombatConfig combat;
    constexpr float k_SwingSpeed = 12.0f;     // m/s of the head in a brisk swing
    constexpr float k_KnockMomentum = 34.0f;  // N·s that knocks down a player struck on the body
    // Struck square with the flanges, the head pushing sideways.
    const float head = BladeModel::EffectiveMass(eng::Quat::Identity(), mace->centerOfMass,
                                                 Vec3(0.0f, mace->bladeStartY + mace->bladeLength * 0.5f, 0.0f),
                                                 Vec3(1.0f, 0.0f, 0.0f), *mace);
    // The mass of the body behind the blow is added to that of the head, and the cap applies last,
    // so a heavier mace gains nothing beyond it.
    const float held = std::min(combat.maxEffectiveMass, head + combat.heldMassBonus * mace->Profile().HeldMassScale());
    // At 12 m/s the blow needs at least 34 / 12, about 2.83 kg, of effective mass. A cap below
    // that would fail the test whatever the mace weighs.
    EXPECT_GE(held * k_SwingSpeed, k_KnockMomentum);
}

TEST(HeldItemContent, ASingleEdgeLiesOnTheSideItsDefinitionNames) {
    // Chooses the model for a template name; any name other than the three tested gives the
    // longsword. All branches must return the same type for the lambda's result to be deduced.
    const auto model = [](std::string_view name) {
        if (name == templates::k_Axe) return AxeModel();
        if (name == templates::k_Mace) return MaceModel();
        if (name == templates::k_Spear) return SpearModel();
        return LongswordModel();
    };
    // Counts the items really checked, so the test cannot pass merely because every definition was
    // skipped as two-edged.
    int edged = 0;
    for (std::string_view name : {templates::k_Longsword, templates::k_Axe, templates::k_Mace, templates::k_Spear}) {
        const std::optional<SwordDefinition> d = HeldItemDefinition(name);
        ASSERT_TRUE(d);
        if (!d->singleEdge) continue;
        ++edged;
        // The farthest point of the head from the axis is the edge.
        float reach = 0.0f;
        const ShapeBuilder built = model(name);
        for (const Vec3& p : built.Positions()) {
            // Leaves out the grip and pommel, whose points could otherwise outreach the edge.
            if (p.y < d->bladeStartY || p.y > d->TipY()) continue;
            // Compares by size but keeps the sign: after 0.05, a point at -0.14 wins and reach
            // becomes -0.14. With an edge sign of -1 the product is 0.14 and passes. If no point
            // lies in the range, reach stays 0 and the check fails.
            if (std::fabs(p.x) > std::fabs(reach)) reach = p.x;
        }
        EXPECT_GT(reach * d->edgeSign, 0.0f) << name;
    }
    EXPECT_GT(edged, 0);
}

// An item-space box around a collider.
eng::Bounds BoundsOf(const ItemCollider& c) {
    // Gathers points whose box equals the collider's own box, turned into item space, and encloses
    // them at the end.
    std::vector<Vec3> corners;
    switch (c.shape) {
        case ItemCollider::Shape::Box:
            for (int i = 0; i < 8; ++i) {
                // The three bits of i choose the sides: i = 5 is binary 101, so +x, -y, +z.
                const Vec3 local((i & 1 ? 0.5f : -0.5f) * c.size.x, (i & 2 ? 0.5f : -0.5f) * c.size.y,
                                 (i & 4 ? 0.5f : -0.5f) * c.size.z);
                corners.push_back(c.center + c.rotation * local);
            }
            break;
        case ItemCollider::Shape::Capsule:
            for (float end : {-1.0f, 1.0f}) {
                // The height includes the round caps. With a height of 0.3 and a radius of 0.05
                // the cap centres lie 0.1 either side of the middle. Only the centres need
                // turning, since a sphere's box is the same at any rotation.
                const Vec3 core = c.center + c.rotation * Vec3(0.0f, end * (c.height * 0.5f - c.radius), 0.0f);
                corners.push_back(core - Vec3(c.radius));
                corners.push_back(core + Vec3(c.radius));
            }
            break;
        case ItemCollider::Shape::Hull:
            // Hull points are taken as item-space points already, so neither centre nor rotation
            // is applied.
            corners = c.points;
            break;
    }
    // Starting from a real point keeps the origin out of the box. It needs at least one point, so
    // a hull must bring some.
    Vec3 lo = corners.front(), hi = corners.front();
    for (const Vec3& p : corners) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return eng::Bounds::FromMinMax(lo, hi);
}

eng::Bounds ModelBounds(std::string_view name) {
    using namespace templates;
    if (name == k_Shield) return ShieldModel(ShieldDefinition{})->GetBounds();
    // Runs parallel to the names below: a new item needs its entry at the same place in both.
    // Holding functions instead of built shapes means only the model asked for is made.
    const std::function<ShapeBuilder()> models[] = {
        [] { return LongswordModel(); }, AxeModel, MaceModel, SpearModel, BowModel, CrossbowModel};
    const std::string_view names[] = {k_Longsword, k_Axe, k_Mace, k_Spear, k_Bow, k_Crossbow};
    for (size_t i = 0; i < std::size(names); ++i) {
        if (names[i] != name) continue;
        const ShapeBuilder built = models[i]();
        const std::vector<Vec3>& points = built.Positions();
        Vec3 lo = points.front(), hi = points.front();
        for (const Vec3& p : points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return eng::Bounds::FromMinMax(lo, hi);
    }
    // A name found in neither place ends here with a default box, so an item added to the collider
    // test needs its model added above.
    return {};
}

class HeldItemTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        // Installed after the reset and before registration, the same order the dedicated server
        // test repeats.
        GameConfig::SetInstance(GameConfig::CreateDefault());
        RegisterContentTemplates();
    }
    void TearDown() override {
        // Scenes go before the reset, so their objects are torn down while the process state they
        // were made under is still there.
        eng::Scene::UnloadAll();
        eng::ResetProcessState();
    }
};

TEST_F(HeldItemTemplates, EachHeldItemIsAReplicatedBodyWithCollidersFlushWithItsModel) {
    constexpr float k_Proud = 0.006f;  // m a collider may stand out of its model
    constexpr float k_Short = 0.015f;  // m the colliders may fall short of the model's outline
    for (std::string_view name : {templates::k_Longsword, templates::k_Shield, templates::k_Axe, templates::k_Mace,
                                  templates::k_Spear, templates::k_Bow, templates::k_Crossbow}) {
        SCOPED_TRACE(std::string(name));
        eng::GameObject* item = eng::Templates::Instantiate(name, Vec3(0.0f), eng::Quat::Identity());
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->GetComponent<eng::NetEntity>(), nullptr);
        const NetworkSword* sword = item->GetComponent<NetworkSword>();
        ASSERT_NE(sword, nullptr);
        EXPECT_EQ(sword->kind, HeldItemKind(name));
        // The sword component's own reference must point to the body on the same object, not to
        // another one.
        EXPECT_EQ(sword->body.Get(), item->GetComponent<eng::Rigidbody>());
        EXPECT_NE(sword->follower.Get(), nullptr);
        EXPECT_TRUE(item->GetComponent<eng::Rigidbody>()->IsKinematic()) << "nobody simulates it before it spawns";
        const std::vector<ItemCollider> shapes = HeldItemColliders(name);
        ASSERT_EQ(sword->Colliders().size(), shapes.size());
        for (const auto& collider : sword->Colliders()) EXPECT_EQ(collider->Object().Layer(), Layers::Weapon);

        const eng::Bounds model = ModelBounds(name);
        // An inside-out box, so the first collider replaces both corners.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const ItemCollider& c : shapes) {
            const eng::Bounds b = BoundsOf(c);
            // Each collider alone must stay within the model's box plus 6 mm. If the model ends at
            // y = 1.000, a collider may reach 1.006.
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(b.Min(), model.Min() - Vec3(k_Proud))) &&
                        glm::all(glm::lessThanEqual(b.Max(), model.Max() + Vec3(k_Proud))))
                << "a collider stands out of the model";
            lo = glm::min(lo, b.Min());
            hi = glm::max(hi, b.Max());
        }
        // Here the colliders count together: for the same model, one of them must reach at least
        // 0.985. Only the outer boxes are compared, so a gap in the middle would not show.
        EXPECT_TRUE(glm::all(glm::lessThanEqual(lo, model.Min() + Vec3(k_Short))) &&
                    glm::all(glm::greaterThanEqual(hi, model.Max() - Vec3(k_Short))))
            << "the colliders leave part of the model bare";
    }
}

// Nobody looks at a dedicated server's copies: they keep what the rules need and paint nothing, or
// the room's first spawns would hold its first frame for many seconds while clients give up.
TEST_F(HeldItemTemplates, ADedicatedServersPlayersAndBladesCarryNoViewOfTheirOwn) {
    // SetUp has already registered the templates for an ordinary process, so after the arguments
    // change the state is reset and everything is registered again.
    eng::SetProcessArguments(std::vector<std::string>{"quillmarch", "-server"});
    eng::ResetProcessState();
    GameConfig::SetInstance(GameConfig::CreateDefault());
    RegisterContentTemplates();
    RegisterPlayerTemplate();

    eng::GameObject* sword = eng::Templates::Instantiate(templates::k_Longsword, Vec3(0.0f), eng::Quat::Identity());
    ASSERT_NE(sword, nullptr);
    // The lodge stays on the server's copy while the blood film goes.
    EXPECT_NE(sword->GetComponent<SwordLodge>(), nullptr);
    EXPECT_EQ(sword->GetComponent<BladeBlood>(), nullptr);

    eng::GameObject* player = eng::Templates::Instantiate(k_PlayerTemplate, Vec3(0.0f), eng::Quat::Identity());
    ASSERT_NE(player, nullptr);
    const AvatarView* avatar = player->GetComponent<AvatarView>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_NE(avatar->bodyBlocker.Get(), nullptr);
    // The bones must be there although the mannequin is not, so they cannot depend on it.
    for (const auto& bone : avatar->bones) EXPECT_NE(bone.Get(), nullptr);
    EXPECT_EQ(avatar->mannequin.Get(), nullptr);
    EXPECT_TRUE(player->GetComponentsInChildren<eng::Renderer>(true).empty());
    // The reset above left the new arguments in force, so the one in TearDown would not undo them;
    // they are put back by hand for later tests.
    eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
}

TEST_F(HeldItemTemplates, RoomPropsAreReplicatedAndTheArenaSetsACrateOutNearTheSpawns) {
    for (std::string_view name : {templates::k_Crate, templates::k_Plank, templates::k_Barrel, templates::k_Bucket}) {
        eng::GameObject* prop = eng::Templates::Instantiate(name, Vec3(0.0f), eng::Quat::Identity());
        ASSERT_NE(prop, nullptr);
        EXPECT_NE(prop->GetComponent<eng::NetEntity>(), nullptr) << name;
        EXPECT_NE(prop->GetComponent<NetworkProp>(), nullptr) << name;
    }
    EXPECT_EQ(eng::Templates::Instantiate(templates::k_Crate, Vec3(0.0f), eng::Quat::Identity())
                  ->GetComponent<NetworkProp>()
                  ->title,
              "a crate");

    BuildArena(nullptr);
    const std::vector<PropSpawner*> spawners = eng::Scene::FindAll<PropSpawner>(true);
    ASSERT_EQ(spawners.size(), 1u);
    constexpr float k_EasyWalk = 4.0f;  // m
    int crates = 0;
    for (const PropSpawner::Entry& entry : spawners.front()->entries) {
        if (entry.prop != templates::k_Crate) continue;
        ++crates;
        // Starts far beyond any real distance, so the first player spawn replaces it.
        float nearest = 1e9f;
        for (const ArenaLayout::Spawn& spawn : ArenaLayout::Spawns()) {
            if (spawn.dummy) continue;
            // Only x and z enter the distance, so a difference in height between crate and spawn
            // does not matter.
            const Vec3 d = entry.position - spawn.position;
            nearest = std::min(nearest, std::sqrt(d.x * d.x + d.z * d.z));
        }
        EXPECT_LE(nearest, k_EasyWalk);
        // Checking the nearest spawn is enough: if that one is clear of the crate, so are the
        // farther ones.
        EXPECT_GT(nearest, PropSpawner::k_SpotClear) << "not on the spot where a player appears";
        EXPECT_NEAR(entry.position.y, 0.3f, 0.001f) << "standing on the floor";
    }
    // Without this, an arena with no crates would pass, as the checks in the loop would never run.
    EXPECT_GE(crates, 1);
}

}  // namespace
}  // namespace qm
