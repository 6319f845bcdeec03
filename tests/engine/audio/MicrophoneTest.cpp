// A fed microphone behaves as a sound card would: its loop fills round and round and the write
// position says where capture has got to.

#include "engine/audio/Microphone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng::test {
namespace {

constexpr const char* k_Mic = "Test microphone";

class MicrophoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        Microphone::AddFedDevice(k_Mic, {16000, 48000});
    }
    void TearDown() override { ResetProcessState(); }
};

std::vector<float> Ramp(int n, int from = 0) {
    std::vector<float> ramp(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ramp[size_t(i)] = float(from + i) / 100000.0f;
    return ramp;
}

TEST_F(MicrophoneTest, IsListedFirstWithItsRates) {
    const std::vector<std::string> devices = Microphone::Devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front(), k_Mic);
    EXPECT_EQ(Microphone::Caps(k_Mic).minRate, 16000);
    EXPECT_EQ(Microphone::Caps(k_Mic).maxRate, 48000);
}

TEST_F(MicrophoneTest, TheLoopWrapsAndThePositionFollows) {
    const std::shared_ptr<AudioClip> loop = Microphone::Start(k_Mic, 1, 24000);
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->Frames(), 24000);
    EXPECT_EQ(loop->Rate(), 24000);
    EXPECT_EQ(Microphone::Position(k_Mic), 0);

    const std::vector<float> first = Ramp(20000);
    ASSERT_TRUE(Microphone::Feed(k_Mic, first));
    EXPECT_EQ(Microphone::Position(k_Mic), 20000);
    const std::vector<float> second = Ramp(10000, 20000);
    ASSERT_TRUE(Microphone::Feed(k_Mic, second));
    EXPECT_EQ(Microphone::Position(k_Mic), 6000);

    // A reader that crosses the end of the loop reads on from its start.
    std::vector<float> read(8000);
    ASSERT_TRUE(loop->GetData(read, 22000));
    const std::vector<float> expected = Ramp(8000, 22000);
    EXPECT_EQ(read, expected);
    // What was overwritten is the newest capture; the rest is still the first pass.
    std::vector<float> older(1);
    loop->GetData(older, 6000);
    EXPECT_FLOAT_EQ(older[0], 6000.0f / 100000.0f);
}

TEST_F(MicrophoneTest, RefusesWhatItCannotDo) {
    LogCapture log;
    EXPECT_FALSE(Microphone::Start(k_Mic, 1, 8000));
    EXPECT_FALSE(Microphone::Start("No such microphone", 1, 48000));
    EXPECT_FALSE(Microphone::Start(k_Mic, 0, 48000));
    EXPECT_EQ(log.Count("not started"), 3);
    EXPECT_FALSE(Microphone::IsRecording(k_Mic));
    EXPECT_EQ(Microphone::Position(k_Mic), -1);
    const std::vector<float> samples = Ramp(10);
    EXPECT_FALSE(Microphone::Feed(k_Mic, samples));
}

TEST_F(MicrophoneTest, EndingStopsTheCapture) {
    ASSERT_TRUE(Microphone::Start(k_Mic, 1, 48000));
    EXPECT_TRUE(Microphone::IsRecording(k_Mic));
    Microphone::End(k_Mic);
    EXPECT_FALSE(Microphone::IsRecording(k_Mic));
    const std::vector<float> samples = Ramp(10);
    EXPECT_FALSE(Microphone::Feed(k_Mic, samples));
}

}  // namespace
}  // namespace eng::test
