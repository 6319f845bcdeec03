#pragma once
// The tablet's recording service. A video takes the chosen lens's picture at a steady rate and the
// game's mixed sound, and hands both to a `VideoEncoder` writing into the user's videos folder; a
// photo is the lens's picture as a PNG in the pictures folder. A failure (no encoder program, a full
// disk, an unwritable folder) stops the capture and is said plainly, in the log and on the tablet.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/capture/VideoEncoder.h"

namespace eng {
class Camera;
}

namespace qm {

class CaptureRecorder {
public:
    static constexpr std::string_view k_Program = "ffmpeg";   // the encoder program, found on PATH
    static constexpr int k_FramesPerSecond = 30;              // pictures per second of a video
    static constexpr uintmax_t k_LeastFreeBytes = 64u << 20;  // a recording does not start with less room

    CaptureRecorder();
    ~CaptureRecorder();  // finishes a running video
    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    bool IsRecording() const { return m_Encoder != nullptr; }
    // Starts a video of the lens; false (with Message() saying why) when it cannot.
    bool StartVideo(eng::Camera& lens);
    // Ends the video; its file is finished off the main thread.
    void StopVideo();
    // Writes the lens's picture as a PNG; the file, or none (with Message() saying why).
    std::optional<std::filesystem::path> TakePhoto(eng::Camera& lens);
    // Each frame: takes the lens's picture when one is due, and notices an encoder that gave up.
    void Update(eng::Camera* lens);
    // Waits for every video still being finished.
    void FinishAll();

    // The last thing worth telling the player; "" when nothing is.
    const std::string& Message() const { return m_Message; }
    // The same in a few words, for the tablet's screen.
    const std::string& Notice() const { return m_Notice; }
    double RecordedSeconds() const;
    const std::filesystem::path& VideoFile() const { return m_VideoFile; }

private:
    void Say(std::string message, std::string_view notice, bool warning);
    void Reap();
    void Abandon(const std::string& reason);

    std::unique_ptr<VideoEncoder> m_Encoder;
    std::vector<std::pair<std::unique_ptr<VideoEncoder>, std::filesystem::path>> m_Closing;
    std::filesystem::path m_VideoFile;
    double m_StartedAt = 0.0;  // real time, s
    int64_t m_NextPicture = 0;
    bool m_Tapped = false;     // the mixer feeds the sound
    int64_t m_SilenceFed = 0;  // sound frames of silence given in its place
    std::vector<float> m_Silence;
    std::string m_Message;
    std::string m_Notice;
};

}  // namespace qm
