#pragma once
// What each frame cost the main thread, written one line a frame to a file when asked for, so that
// a measuring program reads the game's own account of its frames rather than guessing from outside.
// A line reads "<start> <cpu> <left out> name=value ...": the frame's start on the machine's
// monotonic clock (s), the main thread's CPU time in the frame (ms), the part of it spent in
// stretches marked as left out (ms), and the counts noted during the frame.
//
// Sources: FrameCost.cpp.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace eng {

class FrameCost {
public:
    // Starts writing to the file (replacing it); false, with nothing recorded, when it cannot be made.
    static bool WriteTo(const std::filesystem::path& file);
    static bool Recording();
    // Closes the file; what was written stays.
    static void Stop();

    // Around one frame of the real loop.
    static void BeginFrame();
    static void EndFrame();

    // A count for the line of the frame under way; a name noted twice keeps the last value. Names
    // are short words without spaces or '='.
    static void Note(std::string_view name, int64_t value);

    // While one lives, the main thread's CPU time counts as left out of the frame (the drawing
    // that a graphics card would do, when a software rasteriser does it instead). Nested stretches
    // count once.
    class LeftOut {
    public:
        LeftOut();
        ~LeftOut();
        LeftOut(const LeftOut&) = delete;
        LeftOut& operator=(const LeftOut&) = delete;

    private:
        bool m_Counted = false;    // taken into the depth of a frame under way
        bool m_Outermost = false;
        int64_t m_Start = 0;  // ns of thread CPU time
    };
};

}  // namespace eng
