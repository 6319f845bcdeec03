#pragma once
// The test's end of the scripted headset runtime: it writes the runtime's manifest for the loader,
// sets the environment a client needs to find it (the manifest, the validation layer, the control
// socket), listens for the runtime and trades lines with it. Poses are given in the runtime's own
// right-handed frame (x right, y up, -z ahead), as a real headset reports them.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ScopedEnv.h"

namespace eng::test {

struct RuntimePose {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float qx = 0.0f, qy = 0.0f, qz = 0.0f, qw = 1.0f;
};

// An eye image as the runtime read it back, rows from the top, 8-bit RGB.
struct EyeImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

class HeadsetControl {
public:
    // `runtimeLibrary`: the scripted runtime's shared library.
    HeadsetControl(std::filesystem::path folder, const std::string& runtimeLibrary);
    ~HeadsetControl();
    HeadsetControl(const HeadsetControl&) = delete;
    HeadsetControl& operator=(const HeadsetControl&) = delete;

    bool Listening() const { return m_Listener >= 0; }
    // Waits for the runtime to connect, calling `pump` meanwhile.
    bool Accept(double timeoutSeconds, const std::function<void()>& pump = {});
    void Send(const std::string& line);
    void Pose(std::string_view device, const RuntimePose& pose);
    void Input(std::string_view path, float value);

    // Reads what the runtime said until a line starting with `prefix` has come since the last
    // such wait (or ever, with `fresh` false); the line, or none at the deadline.
    std::optional<std::string> WaitFor(std::string_view prefix, double timeoutSeconds,
                                       const std::function<void()>& pump = {}, bool fresh = true);
    // Both eyes of the next frame the game submits.
    std::optional<std::pair<EyeImage, EyeImage>> Capture(double timeoutSeconds, const std::function<void()>& pump = {});
    // Waits until the runtime has ended `frames` more frames, so that what was sent has been seen.
    bool Frames(int frames, double timeoutSeconds, const std::function<void()>& pump = {});
    const std::vector<std::string>& Lines() const { return m_Lines; }
    size_t Count(std::string_view prefix) const;

private:
    void Read();

    std::filesystem::path m_Folder;
    std::string m_SocketPath;
    int m_Listener = -1;
    int m_Connection = -1;
    std::string m_Partial;
    std::vector<std::string> m_Lines;
    size_t m_Seen = 0;
    int m_Captures = 0;
    ScopedEnv m_Manifest;
    ScopedEnv m_Layers;
    ScopedEnv m_Control;
};

EyeImage ReadPpm(const std::filesystem::path& path);

}  // namespace eng::test
