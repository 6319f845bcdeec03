/*
 * Checks the per-frame cost record by writing a file and reading it back. Between BeginFrame and
 * EndFrame, CPU time and named notes are gathered for one line, with the time inside LeftOut
 * scopes listed apart. Notes made before recording or between frames, and frames after Stop, must
 * leave no trace.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/FrameCost.h"
#include "engine/system/Log.h"
#include "support/AccountServiceProcess.h"

namespace eng::test {
namespace {

// Enough work for the thread's CPU clock to see it.
volatile uint64_t s_Sink = 0;
void Work() {
    for (uint64_t i = 0; i < 3'000'000; ++i) s_Sink = s_Sink * 31 + i;
}

struct Line {
    double start = 0;
    double cpu = 0;
    double leftOut = 0;
    std::vector<std::string> notes;
};

// The first three words of a line are numbers; whatever follows is taken as notes of the form
// name=value.
std::vector<Line> Read(const std::filesystem::path& file) {
    std::vector<Line> lines;
    std::ifstream in(file);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        Line line;
        words >> line.start >> line.cpu >> line.leftOut;
        for (std::string note; words >> note;) line.notes.push_back(note);
        lines.push_back(line);
    }
    return lines;
}

TEST(FrameCostTest, EachFrameIsOneLineWithItsCpuTimeTheDrawingLeftOutOnceAndItsOwnNotes) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.Path() / "frames.txt";
    FrameCost::Note("before", 1);  // not recording: nothing to note into
    ASSERT_TRUE(FrameCost::WriteTo(file));

    FrameCost::BeginFrame();
    Work();
    {
        const FrameCost::LeftOut drawing;
        const FrameCost::LeftOut nested;  // inside another: counted with it, not again
        // One of two equal loads runs inside the scopes, so leftOut should be about half of cpu.
        // Counted twice, it would come close to the whole and the comparison below could fail.
        Work();
    }
    FrameCost::Note("draw_calls", 3);
    // The same name again replaces the value, so the line shows 4 and not 3 or 7.
    FrameCost::Note("draw_calls", 4);
    FrameCost::Note("gibs", -2);
    FrameCost::EndFrame();
    FrameCost::Note("between", 5);  // between frames: belongs to none
    FrameCost::BeginFrame();
    FrameCost::EndFrame();
    FrameCost::Stop();
    FrameCost::BeginFrame();  // stopped: writes nothing
    FrameCost::EndFrame();

    const std::vector<Line> lines = Read(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(lines[0].leftOut, 0.0);
    EXPECT_LT(lines[0].leftOut, lines[0].cpu) << "the work outside the drawing stays in the frame";
    EXPECT_EQ(lines[0].notes, (std::vector<std::string>{"draw_calls=4", "gibs=-2"}));
    EXPECT_TRUE(lines[1].notes.empty());
    EXPECT_EQ(lines[1].leftOut, 0.0);
    EXPECT_GE(lines[1].start, lines[0].start);
}

TEST(FrameCostTest, AFileThatCannotBeMadeRecordsNothing) {
    TemporaryFolder folder;
    LogCapture capture;
    // The folder named missing does not exist and is not created, so the file cannot be opened.
    EXPECT_FALSE(FrameCost::WriteTo(folder.Path() / "missing" / "frames.txt"));
    EXPECT_FALSE(FrameCost::Recording());
    EXPECT_TRUE(capture.Contains("The frame figures cannot be written to"));
}

}  // namespace
}  // namespace eng::test
