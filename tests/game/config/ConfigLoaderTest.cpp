/*
 * Feeds JSON text to LoadGameConfig and checks the config it returns, the warnings it logs and the
 * error it reports. Named fields override the code defaults, arrays replace whole tables, and
 * unknown keys are logged without stopping the load. A value of the wrong type or range, or broken
 * JSON, fails the load and leaves defaults in the result. The Load() helper fixes the file name,
 * so messages can be compared in full.
 */
#include "game/config/ConfigLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/system/Log.h"

namespace qm {
namespace {

// The text is passed in directly; the file name shows up as the prefix of warnings and errors.
ConfigLoadResult Load(const std::string& text) { return LoadGameConfig(text, "QuillmarchConfig.json"); }

TEST(ConfigLoaderTest, AssetChangesOnlyTheFieldsItNames) {
    // The capture has to exist before Load runs, or lines logged during the load would be missed.
    eng::LogCapture log;
    const ConfigLoadResult result = Load(R"({
        "physicsRate": 72,
        "combat": {"fists": false, "maxSubsteps": 30, "flatSpeedMinFull": [3, 9]},
        "net": {"port": 9000, "serverAddress": "10.0.0.5", "arenaSize": [20, 6, 20]},
        "gore": {"bloodColor": [0.1, 0.2, 0.3, 0.4]},
        "handling": {"gripMode": 1},
        "sword": {"kind": 4, "displayName": "Spear"}
    })");
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(log.Lines().empty());
    const GameConfig& config = result.config;
    const GameConfig defaults = GameConfig::CreateDefault();
    EXPECT_EQ(config.physicsRate, 72);
    EXPECT_FALSE(config.combat.fists);
    EXPECT_EQ(config.combat.maxSubsteps, 30);
    EXPECT_EQ(config.combat.flatSpeedMinFull, eng::Vec2(3.0f, 9.0f));
    // The asset has a combat object but no fistMass in it, so this shows that defaults are kept
    // field by field and not part by part.
    EXPECT_FLOAT_EQ(config.combat.fistMass, defaults.combat.fistMass);
    EXPECT_EQ(config.net.port, 9000);
    EXPECT_EQ(config.net.serverAddress, "10.0.0.5");
    EXPECT_EQ(config.net.arenaSize, eng::Vec3(20.0f, 6.0f, 20.0f));
    EXPECT_EQ(config.net.tickRate, defaults.net.tickRate);
    EXPECT_EQ(config.gore.bloodColor, eng::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    // Enums are written as integers in the asset: 1 becomes Toggle here and 4 becomes Spear below.
    EXPECT_EQ(config.handling.gripMode, GripMode::Toggle);
    EXPECT_EQ(config.sword.kind, ItemKind::Spear);
    // A new kind and display name do not touch the id, which keeps its default.
    EXPECT_EQ(config.sword.weaponId, "sword");
    // The asset gives no version, yet the result has the current one. A plain GameConfig starts at
    // 0, so the load must begin from the in-memory defaults.
    EXPECT_EQ(config.configVersion, GameConfig::CurrentVersion);
    EXPECT_FALSE(config.catalog.has_value());
}

// A root that leaves out a part keeps that part's code defaults; the anatomy's tables are the
// default anatomy rather than nothing at all.
TEST(ConfigLoaderTest, MissingPartsTakeTheirCodeDefaults) {
    // Three ways to leave things out: an empty root, an empty part, and a part that names one
    // plain value but none of its tables.
    for (const char* text : {"{}", R"({"net": {}})", R"({"anatomy": {"maxHealth": 120}})"}) {
        SCOPED_TRACE(text);
        const ConfigLoadResult result = Load(text);
        ASSERT_TRUE(result.Ok()) << result.error;
        const AnatomyConfig& anatomy = result.config.anatomy;
        EXPECT_EQ(anatomy.regions.size(), 5u);
        EXPECT_EQ(anatomy.organs.size(), 14u);
        EXPECT_EQ(anatomy.volumes.size(), 16u);
        EXPECT_EQ(anatomy.organVolumes.size(), 42u);
        EXPECT_FLOAT_EQ(anatomy.Region(RegionType::Neck).severDamage, 200.0f);
        EXPECT_EQ(result.config.net.port, 7777);
        EXPECT_EQ(result.config.sword.displayName, "Longsword");
        EXPECT_FLOAT_EQ(result.config.shield.radius, 0.29f);
        EXPECT_FLOAT_EQ(result.config.gore.headMass, 4.5f);
    }
    EXPECT_FLOAT_EQ(Load(R"({"anatomy": {"maxHealth": 120}})").config.anatomy.maxHealth, 120.0f);
}

// The default anatomy has to be sized after the avatar has been read. Sized from the stock avatar,
// the thigh volume would be 0.458 long instead of 0.54.
TEST(ConfigLoaderTest, AvatarProportionsSizeTheDefaultAnatomy) {
    const ConfigLoadResult result = Load(R"({"avatar": {"thighLength": 0.5}})");
    ASSERT_TRUE(result.Ok()) << result.error;
    const HitVolumeDef& thigh = result.config.anatomy.volumes[10];
    ASSERT_EQ(thigh.name, "ThighL");
    EXPECT_NEAR(thigh.shape.size.y, 0.54f, 1e-6f);
    EXPECT_NEAR(thigh.shape.center.y, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(result.config.avatar.thighLength, 0.5f);
}

TEST(ConfigLoaderTest, TablesAndCatalogComeWholeFromTheAsset) {
    const ConfigLoadResult result = Load(R"({
        "anatomy": {
            "regions": [{"region": 3, "severDamage": 12}],
            "volumes": [{"name": "Blob", "bone": 1, "region": 2, "damageScale": 0.5,
                         "shape": {"kind": 1, "center": [0, 0.1, 0], "size": [0.05, 0.3, 0]}}]
        },
        "catalog": {
            "starterSecondary": "buckler",
            "entries": [
                {"id": "axe", "displayName": "Axe", "kind": 2, "listPrice": 250,
                 "definition": {"weaponId": "axe", "singleEdge": true}},
                {"id": "bow", "kind": 5}
            ]
        }
    })");
    ASSERT_TRUE(result.Ok()) << result.error;
    const AnatomyConfig& anatomy = result.config.anatomy;
    // The single row replaces all five default rows; it is not merged into the Arm row of the
    // default table.
    ASSERT_EQ(anatomy.regions.size(), 1u);
    EXPECT_EQ(anatomy.regions[0].region, RegionType::Arm);
    EXPECT_FLOAT_EQ(anatomy.regions[0].severDamage, 12.0f);
    EXPECT_FLOAT_EQ(anatomy.regions[0].maxDamagePerHit, 0.0f);  // rows start from zeros
    ASSERT_EQ(anatomy.volumes.size(), 1u);
    EXPECT_EQ(anatomy.volumes[0].bone, Bone::Chest);
    EXPECT_EQ(anatomy.volumes[0].shape.kind, ShapeKind::Capsule);
    EXPECT_EQ(anatomy.volumes[0].shape.size, eng::Vec3(0.05f, 0.3f, 0.0f));
    EXPECT_EQ(anatomy.organs.size(), 14u);  // left out, so the default table stays

    ASSERT_TRUE(result.config.catalog.has_value());
    const WeaponCatalog& catalog = *result.config.catalog;
    // The catalog names only the secondary starter, so the primary keeps its default.
    EXPECT_EQ(catalog.starterPrimary, "sword");
    EXPECT_EQ(catalog.starterSecondary, "buckler");
    ASSERT_EQ(catalog.entries.size(), 2u);
    EXPECT_EQ(catalog.entries[0].listPrice, 250);
    ASSERT_TRUE(catalog.entries[0].definition.has_value());
    EXPECT_TRUE(catalog.entries[0].definition->singleEdge);
    EXPECT_FLOAT_EQ(catalog.entries[0].definition->mass, 1.3f);  // the rest of a definition is the default
    // An entry without a definition leaves the optional empty, so callers must test it before use.
    EXPECT_FALSE(catalog.entries[1].definition.has_value());
    EXPECT_EQ(catalog.NameOf("axe"), "Axe");
}

TEST(ConfigLoaderTest, UnknownKeysAreWarnedAndIgnored) {
    eng::LogCapture log;
    const ConfigLoadResult result = Load(R"({
        "combat": {"maxHitsPerSwing": 3, "fists": false},
        "avatar": {"tail": 1},
        "anatomy": {"volumes": [{"name": "A", "colour": 2}]},
        "extra": {}
    })");
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_FALSE(result.config.combat.fists);
    const auto lines = log.Lines();
    // The exact count matters: four unknown keys give four lines, and the known key beside them,
    // combat.fists, is still applied.
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) EXPECT_EQ(line.level, eng::LogLevel::Warning) << line.text;
    // The first check pins the start of the line and the full key path; the others look for just a
    // part of the line.
    EXPECT_EQ(log.Count("[Quillmarch] QuillmarchConfig.json: unknown key combat.maxHitsPerSwing"), 1);
    EXPECT_EQ(log.Count("unknown key avatar.tail"), 1);  // once, though the avatar is read twice
    EXPECT_EQ(log.Count("unknown key anatomy.volumes[0].colour"), 1);
    EXPECT_EQ(log.Count("unknown key extra"), 1);
}

// An error reads as file name, key path and reason. Rows of an array are counted from 0, so a bad
// bone in the second volume is reported at anatomy.volumes[1].bone. A root of the wrong type has
// no key, and its message goes straight from the file name to the reason.
TEST(ConfigLoaderTest, BadValuesNameTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The numbers sit just past a limit or far beyond it: bone 16 where 15 is the last, kind 9
    // where 8 is, and 1e300, which fits a double but not a float. A null is refused as a wrong
    // type and not treated as a missing key.
    const Case cases[] = {
        {R"({"combat": {"maxSubstepDistance": "far"}})",
         "QuillmarchConfig.json: combat.maxSubstepDistance: expected a number"},
        {R"({"combat": {"fists": 1}})", "QuillmarchConfig.json: combat.fists: expected true or false"},
        {R"({"combat": {"maxSubsteps": 2.5}})", "QuillmarchConfig.json: combat.maxSubsteps: expected an integer"},
        {R"({"combat": {"edgeRadius": 1e300}})", "QuillmarchConfig.json: combat.edgeRadius: number out of range"},
        {R"({"net": {"port": 70000}})", "QuillmarchConfig.json: net.port: expected an integer from 0 to 65535"},
        {R"({"net": {"tickRate": -1}})",
         "QuillmarchConfig.json: net.tickRate: expected an integer from 0 to 4294967295"},
        {R"({"net": {"arenaCenter": [0, 2]}})",
         "QuillmarchConfig.json: net.arenaCenter: expected an array of 3 numbers"},
        {R"({"net": {"serverAddress": 5}})", "QuillmarchConfig.json: net.serverAddress: expected a string"},
        {R"({"net": 5})", "QuillmarchConfig.json: net: expected an object"},
        {R"({"gore": {"pallor": [1, 1, "1", 1]}})",
         "QuillmarchConfig.json: gore.pallor: expected an array of 4 numbers"},
        {R"({"sword": {"kind": 9}})", "QuillmarchConfig.json: sword.kind: expected an integer from 0 to 8"},
        {R"({"anatomy": {"volumes": {}}})", "QuillmarchConfig.json: anatomy.volumes: expected an array"},
        {R"({"anatomy": {"volumes": [{}, {"bone": 16}]}})",
         "QuillmarchConfig.json: anatomy.volumes[1].bone: expected an integer from 0 to 15"},
        {R"({"anatomy": {"organVolumes": [{"shape": {"kind": 3}}]}})",
         "QuillmarchConfig.json: anatomy.organVolumes[0].shape.kind: expected an integer from 0 to 2"},
        {R"({"avatar": {"neckLength": null}})", "QuillmarchConfig.json: avatar.neckLength: expected a number"},
        {R"({"catalog": {"entries": [{"definition": {"mass": true}}]}})",
         "QuillmarchConfig.json: catalog.entries[0].definition.mass: expected a number"},
        {R"([1, 2])", "QuillmarchConfig.json: expected an object"},
    };
    for (const Case& c : cases) {
        const ConfigLoadResult result = Load(c.text);
        // A failed row does not stop the loop, and the JSON text is printed to show which one it
        // was.
        EXPECT_EQ(result.error, c.error) << c.text;
        EXPECT_FALSE(result.Ok());
        // A failed load leaves the plain defaults, never a half-read root.
        EXPECT_EQ(result.config.net.port, 7777) << c.text;
        EXPECT_EQ(result.config.anatomy.volumes.size(), 16u) << c.text;
    }
}

TEST(ConfigLoaderTest, BrokenJsonNamesTheFileAndThePlace) {
    // The texts are a misspelt literal, an object cut off before its end, and an empty string.
    // Empty text is an error, whereas an empty object loads the defaults.
    for (const char* text : {"{\"combat\": {\"fists\": tru}}", "{\n  \"net\": {\n", ""}) {
        const ConfigLoadResult result = Load(text);
        ASSERT_FALSE(result.Ok()) << text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(result.error.rfind("QuillmarchConfig.json: broken JSON: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find("line "), std::string::npos) << result.error;
        // The parser's own exception tag must be stripped from the message, while the line it
        // names is kept.
        EXPECT_EQ(result.error.find("json.exception"), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace qm
