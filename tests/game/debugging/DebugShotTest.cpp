// Reading the screenshot options: numbers, vectors, times, pointer commands and file names.

#include "game/debugging/DebugShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

// Runs the text readers of DebugShot over tables of input and expected result. The functions are
// static and called directly, so no engine start-up is needed, no state is shared and the tests
// can run in any order. Refused input shows in the result itself: an empty optional for one
// number, the fallback for a vector, a missing entry for a list.
struct SecondsCase {
    const char* text;
    std::optional<double> expected;
};

TEST(DebugShotNumbers, ReadTheInvariantFormatAndRefuseAnythingElse) {
    // Spaces around the number, one leading plus and an exponent are accepted. A comma is never a
    // decimal point, and 1e400 is refused because it overflows a double.
    const std::vector<SecondsCase> cases = {
        {"1", 1.0},
        {"2.5", 2.5},
        {" 3 ", 3.0},
        {"+4", 4.0},
        {"-1.5", -1.5},
        {"1e1", 10.0},
        {"2.5E-1", 0.25},
        {".5", 0.5},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"2,5", std::nullopt},
        {"1s", std::nullopt},
        {"0x10", std::nullopt},
        {"abc", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"1e400", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"+", std::nullopt},
    };
    for (const SecondsCase& c : cases) {
        // Comparing optionals tells a refused text from one read as 0. The doubles compare
        // exactly, which works because values such as 2.5 and 0.25 have exact binary forms.
        EXPECT_EQ(DebugShot::Seconds(c.text), c.expected) << "'" << c.text << "'";
    }
}

struct VecCase {
    const char* text;
    eng::Vec3 expected;
};

TEST(DebugShotNumbers, AVectorIsExactlyThreeNumbersOrTheFallback) {
    // No good row contains 7, 8 or 9, so a vector that mixed read parts with fallback parts would
    // fail its row.
    const eng::Vec3 fallback{7.0f, 8.0f, 9.0f};
    const std::vector<VecCase> cases = {
        {"1,2,3", {1.0f, 2.0f, 3.0f}},
        {"-0.5, 1e0 ,+2", {-0.5f, 1.0f, 2.0f}},
        {"1,2", fallback},
        {"1,2,3,4", fallback},
        {"1,,3", fallback},
        {"1;2;3", fallback},
        {"", fallback},
        {"1,nan,3", fallback},
        {"1,2,1e39", fallback},  // finite as a double, infinite as a float
        {"1,2,x", fallback},
    };
    for (const VecCase& c : cases) {
        const eng::Vec3 v = DebugShot::Vec(c.text, fallback);
        EXPECT_EQ(v, c.expected) << "'" << c.text << "'";
    }
}

TEST(DebugShotTimes, AreSortedWithUnreadableItemsSkipped) {
    EXPECT_EQ(DebugShot::Times("6"), (std::vector<double>{6.0}));
    EXPECT_EQ(DebugShot::Times("3,1"), (std::vector<double>{1.0, 3.0}));
    // Four of the seven items drop out: x, nan, the empty one and inf. The repeated 2 stays, so
    // the list is not made unique.
    EXPECT_EQ(DebugShot::Times("2, x ,nan,,1,inf,2"), (std::vector<double>{1.0, 2.0, 2.0}));
    EXPECT_TRUE(DebugShot::Times("nan,-inf,soon").empty());
    EXPECT_TRUE(DebugShot::Times("").empty());
}

TEST(DebugShotCameraCommands, AreTimedSortedAndTrimmed) {
    // Three of the seven items are dropped: "=photo" has no time, "3" has no "=", and "x" is not a
    // number.
    const std::vector<ShotCameraCommand> commands =
        DebugShot::CameraCommands("2=press:Tablet/Shutter ; 1= list ;=photo;3;x=zoom;1.5=a=b;1=second");
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].time, 1.0);
    EXPECT_EQ(commands[0].command, "list");
    // Equal times keep the order they were given in.
    EXPECT_EQ(commands[1].time, 1.0);
    EXPECT_EQ(commands[1].command, "second");
    // Only the first "=" separates.
    EXPECT_EQ(commands[2].time, 1.5);
    EXPECT_EQ(commands[2].command, "a=b");
    EXPECT_EQ(commands[3].time, 2.0);
    EXPECT_EQ(commands[3].command, "press:Tablet/Shutter");

    EXPECT_TRUE(DebugShot::CameraCommands("").empty());
    EXPECT_TRUE(DebugShot::CameraCommands("nan=list;inf=photo").empty());
}

TEST(DebugShotFiles, OneShotKeepsThePathAndSeveralAreNumbered) {
    EXPECT_EQ(DebugShot::ShotFile("out.png", 0, 1), "out.png");
    EXPECT_EQ(DebugShot::ShotFile("shots/a.png", 0, 2), "shots/a_0.png");
    EXPECT_EQ(DebugShot::ShotFile("shots/a.png", 1, 2), "shots/a_1.png");
    EXPECT_EQ(DebugShot::ShotFile("a.png", 11, 12), "a_11.png");
    // The dot in the folder name x.y is not taken for an extension, so the number goes at the very
    // end. In a.b.png only the last dot counts.
    EXPECT_EQ(DebugShot::ShotFile("out/x.y/pic", 2, 3), "out/x.y/pic_2");
    EXPECT_EQ(DebugShot::ShotFile("dir/a.b.png", 0, 2), "dir/a.b_0.png");
}

}  // namespace
}  // namespace qm
