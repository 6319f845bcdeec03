// The bow and crossbow as the game ships them: their handling's parts on the templates, strings
// that run from the limb ends to the nock, the crossbow's span, the projectiles the catalog names,
// and how the drawn bow and the loaded crossbow look.

#include <gtest/gtest.h>

#include <string>

#include "../engine/render/RenderFixture.h"
#include "../engine/render/SavePicture.h"
#include "content/items/ContentTemplates.h"
#include "content/items/HeldItemBodies.h"
#include "content/world/Sky.h"
#include "engine/render/Light.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Resources.h"
#include "game/combat/Ballistics.h"
#include "game/config/ConfigLoader.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/RangedWeapon.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr float k_Close = 1e-4f;  // m

// The two ends of a stretched string segment: its model runs from -1 to 1 along its up axis.
std::pair<Vec3, Vec3> Ends(const eng::GameObject& segment) {
    const eng::Transform& t = segment.GetTransform();
    const Vec3 half = t.Up() * t.LocalScale().y;
    return {t.Position() - half, t.Position() + half};
}

class RangedContent : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        RegisterContentTemplates();
    }
    void TearDown() override {
        eng::Scene::UnloadAll();
        eng::ResetProcessState();
    }
};

TEST_F(RangedContent, BowAndCrossbowStringsRunFromTheirLimbEndsToTheNock) {
    for (std::string_view name : {templates::k_Bow, templates::k_Crossbow}) {
        SCOPED_TRACE(std::string(name));
        const eng::Quat turn = eng::Euler(10.0f, 40.0f, 0.0f);
        eng::GameObject* object = eng::Templates::Instantiate(name, Vec3(1.0f, 1.5f, -2.0f), turn);
        ASSERT_NE(object, nullptr);
        const RangedWeapon* ranged = object->GetComponent<RangedWeapon>();
        ASSERT_NE(ranged, nullptr);
        EXPECT_EQ(ranged->item.Get(), object->GetComponent<NetworkSword>());
        ASSERT_TRUE(ranged->limbTop && ranged->limbBottom && ranged->stringA && ranged->stringB);
        // The ammunition shown is a plain model: it must never be a second replicated object.
        ASSERT_TRUE(eng::Templates::Has(ranged->ammoVisual));
        EXPECT_EQ(eng::Templates::Peek(ranged->ammoVisual)->GetComponent<eng::NetEntity>(), nullptr);

        const Vec3 nock = object->GetTransform().TransformPoint(ranged->Def().nockLocal);
        const auto [a0, a1] = Ends(*ranged->stringA.Get());
        const auto [b0, b1] = Ends(*ranged->stringB.Get());
        EXPECT_LT(eng::Length(a0 - ranged->limbTop->GetTransform().Position()), k_Close);
        EXPECT_LT(eng::Length(b0 - ranged->limbBottom->GetTransform().Position()), k_Close);
        EXPECT_LT(eng::Length(a1 - nock), k_Close);
        EXPECT_LT(eng::Length(b1 - nock), k_Close);
    }
}

TEST_F(RangedContent, TheCrossbowIsTakenAtTheFrontFarEnoughFromItsLatchToSpanHonestly) {
    const std::optional<SwordDefinition> d = HeldItemDefinition(templates::k_Crossbow);
    ASSERT_TRUE(d.has_value());
    // Taken within the owner's reach of the nock, cocked within its reach of the latch: closer
    // points would cock in the frame the string is taken, which the server refuses as too quick.
    const float ahead = d->nockLocal.z - d->latchLocal.z;
    EXPECT_GT(ahead, RangedWeapon::NockReach + RangedWeapon::k_LatchReach);
    // The seated bolt lies on the rail with its tip past the prod, pointing forward.
    const Vec3 tip = Ballistics::SeatedBoltTip(*d);
    EXPECT_GT(tip.z, d->nockLocal.z);
}

TEST_F(RangedContent, TheCatalogsProjectilesAreReplicatedArrowsAndBolts) {
    eng::SetAssetRoot(QM_SOURCE_ASSETS);
    const std::optional<std::string> text = eng::ReadResourceText(GameConfig::ResourceFile);
    eng::SetAssetRoot({});
    ASSERT_TRUE(text.has_value());
    const GameConfig config = LoadGameConfig(*text).config;
    ASSERT_TRUE(config.catalog.has_value());
    struct Case {
        std::string name;
        bool bolt;
        float length;
    };
    for (const Case& c :
         {Case{config.catalog->arrowTemplate, false, 0.72f}, Case{config.catalog->boltTemplate, true, 0.38f}}) {
        SCOPED_TRACE(c.name);
        eng::GameObject* shot = eng::Templates::Peek(c.name);
        ASSERT_NE(shot, nullptr);
        EXPECT_NE(shot->GetComponent<eng::NetEntity>(), nullptr);
        const Projectile* projectile = shot->GetComponent<Projectile>();
        ASSERT_NE(projectile, nullptr);
        EXPECT_EQ(projectile->IsBolt, c.bolt);
        EXPECT_FLOAT_EQ(projectile->length, c.length);
    }
}

class RangedPicture : public eng::test::RenderTest {};

// A full draw moves the string and the arrow lies on it; both pictures are left for a person to
// look at when pictures are asked for.
TEST_F(RangedPicture, ADrawnBowAndALoadedCrossbowShowStringAndAmmunition) {
    GameConfig::SetInstance(GameConfig::CreateDefault());
    RegisterContentTemplates();
    BuildDaylight();
    constexpr int k_Size = 256;
    // The bow side on, its forward axis to the camera's right, and the crossbow below it.
    eng::GameObject* bow =
        eng::Templates::Instantiate(templates::k_Bow, Vec3(0.0f, 0.3f, 0.0f), eng::Euler(0.0f, 90.0f, 0.0f));
    eng::GameObject* crossbow =
        eng::Templates::Instantiate(templates::k_Crossbow, Vec3(0.1f, -0.75f, 0.0f), eng::Euler(0.0f, 90.0f, 0.0f));
    ASSERT_TRUE(bow && crossbow);
    eng::Camera& camera = MakeCamera(Vec3(0.0f, -0.1f, -2.6f), k_Size);
    camera.SetClear(eng::ClearMode::SolidColor);
    camera.SetBackgroundColor(eng::Color(0.55f, 0.6f, 0.65f, 1.0f));
    camera.SetPostProcessing(true);
    const eng::Image rest = Draw(camera);
    eng::test::SavePicture(rest, "ranged_rest");

    const RangedWeapon* ranged = bow->GetComponent<RangedWeapon>();
    const eng::Transform& w = bow->GetTransform();
    const SwordDefinition& d = ranged->Def();
    const Vec3 drawn = Ballistics::DrawnNock(d, w.Position(), w.Rotation(), d.maxDraw);
    RangedWeapon::Stretch(ranged->stringA.Get(), ranged->limbTop->GetTransform().Position(), drawn);
    RangedWeapon::Stretch(ranged->stringB.Get(), ranged->limbBottom->GetTransform().Position(), drawn);
    const Vec3 u = eng::Normalized(w.TransformPoint(d.restLocal) - drawn);
    eng::Templates::Instantiate(templates::k_ArrowVisual, drawn + u * d.projectileLength, eng::LookRotation(u, w.Up()));
    const eng::Transform& c = crossbow->GetTransform();
    const SwordDefinition& cd = crossbow->GetComponent<RangedWeapon>()->Def();
    const RangedWeapon* cr = crossbow->GetComponent<RangedWeapon>();
    const Vec3 latch = c.TransformPoint(cd.latchLocal);
    RangedWeapon::Stretch(cr->stringA.Get(), cr->limbTop->GetTransform().Position(), latch);
    RangedWeapon::Stretch(cr->stringB.Get(), cr->limbBottom->GetTransform().Position(), latch);
    eng::Templates::Instantiate(templates::k_BoltVisual, c.TransformPoint(Ballistics::SeatedBoltTip(cd)), c.Rotation());
    const eng::Image loaded = Draw(camera);
    eng::test::SavePicture(loaded, "ranged_drawn");
    eng::Camera& above = MakeCamera(c.Position() + Vec3(-0.35f, 0.55f, -0.35f), k_Size);
    above.GetTransform().SetRotation(eng::LookRotation(c.Position() - above.GetTransform().Position()));
    above.SetClear(eng::ClearMode::SolidColor);
    above.SetBackgroundColor(eng::Color(0.55f, 0.6f, 0.65f, 1.0f));
    above.SetPostProcessing(true);
    eng::test::SavePicture(Draw(above), "ranged_crossbow");

    // The string and arrow now cross the empty space behind the bow's grip.
    int changed = 0;
    for (int y = 0; y < k_Size; ++y) {
        for (int x = 0; x < k_Size; ++x) {
            const eng::Color32 a = rest.At(x, y), b = loaded.At(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
        }
    }
    EXPECT_GT(changed, 100);
}

}  // namespace
}  // namespace qm
