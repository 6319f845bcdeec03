#pragma once
// One video being written: raw pictures and the game's mixed sound are handed to the `ffmpeg`
// program, started directly (no shell) with each stream on its own socket. Writing happens on two
// threads of its own; the main thread only queues pictures, and a picture that finds the queue full
// is dropped rather than waited for. The sound may come from any thread.
// At the end both streams are padded to the same length (the last picture repeated, silence), so
// the file is as long as the recording lasted, whatever was dropped on the way.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Texture.h"

namespace qm {

struct VideoFormat {
    int width = 1280;          // px
    int height = 720;          // px
    int framesPerSecond = 30;  // pictures per second of the file
    int sampleRate = 48000;    // sound frames per second
    int channels = 2;          // interleaved
};

enum class VideoOutcome { Running, Finished, NoProgram, DiskFull, Failed };

class VideoEncoder {
public:
    static constexpr size_t k_QueuedPictures = 4;  // pictures waiting to be written, beyond which new ones drop
    static constexpr double k_QueuedSound = 4.0;   // s of sound kept waiting before the oldest is dropped

    // The program's file on the search path (a colon-separated list, as PATH), or none. A name
    // holding a '/' is taken as it stands when it can be run.
    static std::optional<std::filesystem::path> FindProgram(std::string_view name, std::string_view searchPath);

    VideoEncoder() = default;
    ~VideoEncoder();  // finishes the file when still running
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts the program writing `output` (replacing the empty file reserved for it). False with
    // Error() set when the program cannot be started.
    bool Start(const std::filesystem::path& program, const std::filesystem::path& output, const VideoFormat& format);
    bool Running() const { return m_Started && !m_Finishing; }

    // Queues the picture for slot `index` (the picture's time is index / framesPerSecond). False
    // when dropped: the queue is full, the size is wrong, or the index is not past the last one.
    bool PushPicture(eng::Image picture, int64_t index);
    // Interleaved samples of the mix; any thread.
    void PushSound(std::span<const float> interleaved);

    // Ends the streams at `seconds` of video and lets the program close the file; returns at once.
    void Finish(double seconds);
    // Waits for the program to end. The outcome stays Running until it has.
    void Wait();
    VideoOutcome Outcome() const { return m_Outcome.load(); }
    // What went wrong, in words, once the outcome is known.
    std::string Error() const;

    int64_t DroppedPictures() const { return m_Dropped.load(); }
    int64_t WrittenPictures() const { return m_Written.load(); }

private:
    void WritePictures();
    void WriteSound();
    void Reap();
    void SetError(VideoOutcome outcome, std::string error);

    VideoFormat m_Format;
    pid_t m_Pid = -1;
    int m_VideoFd = -1;
    int m_SoundFd = -1;
    int m_ErrorFd = -1;
    bool m_Started = false;
    std::atomic<bool> m_Finishing{false};
    std::atomic<VideoOutcome> m_Outcome{VideoOutcome::Running};
    std::atomic<int64_t> m_Dropped{0};
    std::atomic<int64_t> m_Written{0};

    mutable std::mutex m_Lock;  // guards everything below
    std::condition_variable m_Wake;
    std::deque<std::pair<int64_t, eng::Image>> m_Pictures;
    std::vector<float> m_Sound;  // waiting to be written
    int64_t m_LastIndex = -1;
    int64_t m_EndPictures = 0;    // pictures the file must hold, known at Finish
    int64_t m_EndSound = 0;       // sound frames the file must hold, known at Finish
    std::string m_ProgramOutput;  // what the program said on its error stream
    std::string m_Error;

    std::thread m_PictureThread;
    std::thread m_SoundThread;
    std::thread m_ReapThread;
};

}  // namespace qm
