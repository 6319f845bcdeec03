/*
 * Checks the life of the shared configuration root behind GameConfig::Instance: read from the
 * asset on first use, kept after that, replaced by SetInstance and dropped by
 * eng::ResetProcessState. A missing asset gives one warning and the defaults, while a broken one
 * ends the process. The fixture points the asset root at a temporary folder, and the last test
 * loads the shipped asset instead.
 */
#include "game/config/GameConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Resources.h"
#include "game/config/ConfigLoader.h"

namespace qm {
namespace {

constexpr const char* k_MissingWarning =
    "[Quillmarch] Resources/QuillmarchConfig missing; using in-memory defaults. Run Quillmarch > Build Prototype.";

// Each case gets its own assets folder and a root that is not loaded yet.
class GameConfigTest : public ::testing::Test {
protected:
    // The process id and the test name keep folders apart when several test processes run at once.
    // The old folder is removed first, so no asset from an earlier run is found.
    void SetUp() override {
        m_Assets =
            std::filesystem::temp_directory_path() / ("qm-config-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Assets);
        std::filesystem::create_directories(m_Assets);
        eng::SetAssetRoot(m_Assets);
        // Without this reset, a root loaded by an earlier test would be returned and the new
        // folder never read.
        eng::ResetProcessState();
    }
    void TearDown() override {
        eng::ResetProcessState();
        eng::SetAssetRoot({});
        std::filesystem::remove_all(m_Assets);
    }
    void WriteAsset(const std::string& text) const {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before Instance can read it. A second call replaces the earlier text.
        std::ofstream(m_Assets / "QuillmarchConfig.json", std::ios::binary) << text;
    }

    std::filesystem::path m_Assets;
};

TEST_F(GameConfigTest, WithoutTheAssetTheDefaultsRunAfterOneWarning) {
    eng::LogCapture log;
    const GameConfig& config = GameConfig::Instance();
    // Repeated calls must return the same object and must not log the warning again.
    EXPECT_EQ(&GameConfig::Instance(), &config);
    EXPECT_EQ(&GameConfig::Instance(), &config);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, k_MissingWarning);

    EXPECT_EQ(config.physicsRate, 90);
    // The version is written as a number, so raising it means changing this line too.
    EXPECT_EQ(config.configVersion, 17);
    EXPECT_TRUE(config.logHitsToConsole);
    EXPECT_FALSE(config.debugViewOnStart);
    EXPECT_FALSE(config.catalog.has_value());
    EXPECT_EQ(config.anatomy.regions.size(), 5u);
    EXPECT_EQ(config.anatomy.organs.size(), 14u);
    EXPECT_EQ(config.anatomy.volumes.size(), 16u);
    EXPECT_EQ(config.anatomy.organVolumes.size(), 42u);
}

TEST_F(GameConfigTest, NewRootDiffersFromTheInMemoryDefaultsOnlyInItsTables) {
    const GameConfig fresh;
    EXPECT_EQ(fresh.configVersion, 0);
    EXPECT_TRUE(fresh.anatomy.volumes.empty());
    const GameConfig defaults = GameConfig::CreateDefault();
    EXPECT_EQ(defaults.configVersion, GameConfig::CurrentVersion);
    EXPECT_EQ(defaults.anatomy.volumes.size(), 16u);
    EXPECT_EQ(defaults.net.port, fresh.net.port);
}

TEST_F(GameConfigTest, AssetIsLoadedOnceWithoutWarning) {
    WriteAsset(R"({"physicsRate": 120, "logHitsToConsole": false})");
    eng::LogCapture log;
    const GameConfig& config = GameConfig::Instance();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(config.physicsRate, 120);
    EXPECT_FALSE(config.logHitsToConsole);
    // The file is not read again: a later change is not seen until the root is reset.
    WriteAsset(R"({"physicsRate": 60})");
    EXPECT_EQ(GameConfig::Instance().physicsRate, 120);
    eng::ResetProcessState();
    EXPECT_EQ(GameConfig::Instance().physicsRate, 60);
}

TEST_F(GameConfigTest, SetInstanceReplacesTheRoot) {
    GameConfig custom = GameConfig::CreateDefault();
    custom.physicsRate = 45;
    // The root is set before the first use of Instance. The folder holds no asset, so the empty
    // log below shows that no load was tried.
    GameConfig::SetInstance(custom);
    eng::LogCapture log;
    EXPECT_EQ(GameConfig::Instance().physicsRate, 45);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameConfigTest, BrokenAssetEndsTheProcess) {
    // In this style the child process runs the test again from its start, SetUp included, so it
    // does not inherit a loaded root.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteAsset(R"({"combat": {"fists": "yes"}})");
    // The pattern is a regular expression matched against the child's error output, hence the
    // escaped brackets.
    EXPECT_EXIT(GameConfig::Instance(), ::testing::ExitedWithCode(1),
                "\\[Quillmarch\\] QuillmarchConfig.json: combat.fists: expected true or false");
    WriteAsset("{\"net\": ");
    EXPECT_EXIT(GameConfig::Instance(), ::testing::ExitedWithCode(1), "QuillmarchConfig.json: broken JSON");
}

TEST(ShippedConfigTest, LoadsWithoutErrorOrWarning) {
    eng::SetAssetRoot(QM_SOURCE_ASSETS);
    const std::optional<std::string> text = eng::ReadResourceText(GameConfig::ResourceFile);
    // The root is cleared before the assertion, which would leave the test early and keep it set
    // for later tests.
    eng::SetAssetRoot({});
    ASSERT_TRUE(text.has_value()) << "the program ships its configuration asset";
    eng::LogCapture log;
    const ConfigLoadResult result = LoadGameConfig(*text);
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(result.config.anatomy.volumes.size(), 16u);
}

}  // namespace
}  // namespace qm
