// The voice preferences in the stored settings: defaults, clamps, and a mute list that lasts
// from one run to the next.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/system/ProcessState.h"
#include "engine/system/SettingsStore.h"
#include "game/voice/VoiceSettings.h"
#include "support/AccountServiceProcess.h"
#include "support/ScopedEnv.h"

namespace qm {
namespace {

class VoiceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    void TearDown() override { eng::ResetProcessState(); }

    // Forgets everything in memory, as a new run of the program would.
    static void NextRun() { eng::ResetProcessState(); }

    eng::test::TemporaryFolder m_Folder;
    eng::test::ScopedEnv m_Config{"XDG_CONFIG_HOME", (m_Folder.Path() / "config").string()};
};

TEST_F(VoiceSettingsTest, DefaultsClampsAndTheMicSwitchLastBetweenRuns) {
    EXPECT_TRUE(VoiceSettings::MicEnabled());
    EXPECT_EQ(VoiceSettings::Volume(), 1.0f);
    EXPECT_EQ(VoiceSettings::Sensitivity(), 0.012f);

    VoiceSettings::SetMicEnabled(false);
    VoiceSettings::SetVolume(5.0f);
    VoiceSettings::SetSensitivity(0.0f);
    NextRun();
    EXPECT_FALSE(VoiceSettings::MicEnabled());
    EXPECT_EQ(eng::StoredSettings().GetInt(VoiceSettings::k_MicKey, -1), 0);
    EXPECT_EQ(VoiceSettings::Volume(), 2.0f);
    EXPECT_EQ(VoiceSettings::Sensitivity(), 0.002f);

    VoiceSettings::SetVolume(-1.0f);
    VoiceSettings::SetSensitivity(1.0f);
    VoiceSettings::SetVolume(std::nanf(""));  // changes nothing
    EXPECT_EQ(VoiceSettings::Volume(), 0.0f);
    EXPECT_EQ(VoiceSettings::Sensitivity(), 0.08f);

    // Only a stored 1 is on.
    eng::StoredSettings().SetInt(VoiceSettings::k_MicKey, 2);
    EXPECT_FALSE(VoiceSettings::MicEnabled());
    VoiceSettings::SetMicEnabled(true);
    EXPECT_TRUE(VoiceSettings::MicEnabled());
}

TEST_F(VoiceSettingsTest, ANumberInTheFileBeyondTheRangesReadsAsTheNearestLimit) {
    struct Row {
        float stored;
        float volume;
        float sensitivity;
    };
    for (const Row& row : {Row{1e30f, 2.0f, 0.08f}, Row{-1e30f, 0.0f, 0.002f}, Row{0.03f, 0.03f, 0.03f}}) {
        // As a hand-edited settings file would give them.
        eng::StoredSettings().SetFloat(VoiceSettings::k_VolumeKey, row.stored);
        eng::StoredSettings().SetFloat(VoiceSettings::k_SensitivityKey, row.stored);
        EXPECT_EQ(VoiceSettings::Volume(), row.volume) << row.stored;
        EXPECT_EQ(VoiceSettings::Sensitivity(), row.sensitivity) << row.stored;
    }
}

TEST_F(VoiceSettingsTest, MutedNamesAreKeptOneALineAndAnEmptyNameIsNeverMuted) {
    VoiceSettings::SetMuted("Rook", true);
    VoiceSettings::SetMuted("Ash", true);
    VoiceSettings::SetMuted("Wren", true);
    VoiceSettings::SetMuted("Ash", false);
    VoiceSettings::SetMuted("", true);
    NextRun();
    EXPECT_EQ(eng::StoredSettings().GetString(VoiceSettings::k_MutedKey), "Rook\nWren");
    EXPECT_TRUE(VoiceSettings::IsMuted("Rook"));
    EXPECT_TRUE(VoiceSettings::IsMuted("Wren"));
    EXPECT_FALSE(VoiceSettings::IsMuted("Ash"));
    EXPECT_FALSE(VoiceSettings::IsMuted(""));

    // Empty lines in the stored text name no one.
    NextRun();
    eng::StoredSettings().SetString(VoiceSettings::k_MutedKey, "\nRook\n\n");
    EXPECT_TRUE(VoiceSettings::IsMuted("Rook"));
    EXPECT_FALSE(VoiceSettings::IsMuted(""));
}

}  // namespace
}  // namespace qm
