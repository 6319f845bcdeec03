/*
 * Checks how flags and their values are found among the process arguments. The arguments are
 * cached on first use, so each test installs its own list through the fixture, which also resets
 * the cached state, and then asks CommandLine about it.
 */
#include "game/core/CommandLine.h"

#include <gtest/gtest.h>

#include "engine/system/ProcessState.h"

namespace qm {
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    // Both steps are needed: without the reset, CommandLine would go on answering from the list it
    // read before.
    void Use(std::vector<std::string> arguments) {
        eng::SetProcessArguments(std::move(arguments));
        eng::ResetProcessState();
    }
    // Leaves an empty list behind, so no later test in this process sees these arguments.
    void TearDown() override { Use({}); }
};

TEST_F(CommandLineTest, FlagsMatchWhateverTheirCase) {
    Use({"/opt/game/quillmarch", "-port", "7777"});
    EXPECT_EQ(CommandLine::Get("-PORT", "1"), "7777");
    EXPECT_EQ(CommandLine::Get("-PORT", "other"), "7777");
    EXPECT_TRUE(CommandLine::Has("-Port"));
    // The whole argument must match apart from case: neither a shortened flag nor one without its
    // dash is found.
    EXPECT_FALSE(CommandLine::Has("-por"));
    EXPECT_FALSE(CommandLine::Has("port"));
    // The program's own path is an argument like any other.
    EXPECT_TRUE(CommandLine::Has("/OPT/GAME/QUILLMARCH"));
    EXPECT_EQ(CommandLine::Args().size(), 3u);
}

TEST_F(CommandLineTest, ValueIsTheNextArgumentOfTheFirstUsableOccurrence) {
    struct Case {
        std::vector<std::string> args;
        const char* flag;
        const char* expected;
    };
    // A value is taken unexamined, even if it looks like a flag: for "-shard -port 5" the value of
    // -shard is "-port". With "-x -x" the first occurrence has a successor, so the answer is the
    // second "-x" and not the fallback.
    const Case cases[] = {
        {{"game", "-connect"}, "-connect", "fallback"},                           // last: no value
        {{"game", "-shard", "-port", "5"}, "-shard", "-port"},                    // whatever follows
        {{"game", "-name", "a", "-name", "b"}, "-NAME", "a"},                     // first wins
        {{"game", "-x", "-x"}, "-x", "-x"},                                       // the first is not last
        {{"game", "-name", "", "-x"}, "-name", ""},                               // an empty value is a value
        {{"game"}, "game", "fallback"},                                           // one argument
        {{}, "-port", "fallback"},                                                // none
        {{"game", "-\xc3\xa9t\xc3\xa9", "1"}, "-\xc3\x89t\xc3\xa9", "fallback"},  // only ASCII folds
    };
    for (const Case& c : cases) {
        Use(c.args);
        EXPECT_EQ(CommandLine::Get(c.flag, "fallback"), c.expected) << c.flag;
    }
    Use({"game", "-connect"});
    // Has needs no value after the flag, so a last argument that Get answers with the fallback is
    // still present.
    EXPECT_TRUE(CommandLine::Has("-connect"));
}

TEST_F(CommandLineTest, ArgumentsAreReadOnceUntilTheProcessStateIsReset) {
    Use({"game", "-server"});
    EXPECT_TRUE(CommandLine::Has("-server"));
    // Replacing the arguments without a reset changes nothing yet; the old list keeps answering
    // until the reset below.
    eng::SetProcessArguments(std::vector<std::string>{"game", "-client"});
    EXPECT_TRUE(CommandLine::Has("-server"));
    EXPECT_FALSE(CommandLine::Has("-client"));
    eng::ResetProcessState();
    EXPECT_TRUE(CommandLine::Has("-client"));
    EXPECT_FALSE(CommandLine::Has("-server"));
}

}  // namespace
}  // namespace qm
