#pragma once
// Microphone capture into a looping clip: capture writes the loop round and round, and the reader
// follows the write position. Besides the sound card's devices there can be fed microphones,
// which a test (or a tool) fills with samples instead of a sound card; they are listed first.
// Main thread only.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

// The capture rates a device takes (Hz); both 0 when it takes any rate.
struct MicrophoneCaps {
    int minRate = 0;
    int maxRate = 0;
};

class Microphone {
public:
    // The fed microphones, then the sound card's capture devices less those that would not open.
    static std::vector<std::string> Devices();
    static MicrophoneCaps Caps(std::string_view device);

    // Starts capture into a mono loop of `seconds` at `rate`; nullptr with a warning when the device
    // is unknown, refuses the rate or cannot be opened. A device already recording is restarted.
    static std::shared_ptr<AudioClip> Start(std::string_view device, int seconds, int rate);
    static void End(std::string_view device);
    static bool IsRecording(std::string_view device);
    // The frame of the loop that capture writes next; -1 when the device is not recording.
    static int Position(std::string_view device);

    // Moves what the sound card has captured into the loops; the audio system calls it each frame.
    static void Poll();

    // Adds a fed microphone (a second one of the same name is ignored).
    static void AddFedDevice(std::string name, MicrophoneCaps caps = {});
    // Writes mono samples into a recording fed microphone's loop as if just captured; false when it
    // is not a fed microphone or not recording.
    static bool Feed(std::string_view device, std::span<const float> samples);
};

}  // namespace eng
