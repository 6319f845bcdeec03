#pragma once
// Pictures of the running game taken without anyone in the headset: started with "-shot" and a
// file path, a fixed extra camera renders 1280 x 720 pictures at the requested game times, the
// capture tablet can be toggled and its pointer sent commands on the way, and the program quits
// after the last picture. Any role but a dedicated server.
//
// Options (names in any case, each value the next argument, numbers with a point as decimal
// separator and exponents allowed):
//   -shot PATH          where to write the pictures (the tool is off without it)
//   -shotAt T,T,...     seconds of game time, "6" by default; unreadable items are skipped
//   -shotFrom X,Y,Z     camera position relative to the lobby
//   -shotLook X,Y,Z     point looked at, relative to the lobby
//   -shotKnock T        when to knock the training dummy down
//   -shotTablet T       when to toggle the capture tablet
//   -shotBlood T        when to throw blood in front of the camera
//   -shotCam T=CMD;...  commands for the tablet's pointer at given times
//   -shotHead           each picture from over the player's right shoulder

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace qm {

// One command for the capture tablet's pointer, sent once the script's clock has reached it.
struct ShotCameraCommand {
    double time = 0;  // s after the script started
    std::string command;
};

// What the options ask for, read once when the script starts.
struct ShotScript {
    eng::Vec3 from{0.0f};                     // m, camera position relative to the base point
    eng::Vec3 look{0.0f};                     // m, point looked at relative to the base point
    std::vector<double> times;                // s, ascending
    double knockAt = -1;                      // s; -1 when not given
    double tabletAt = -1;                     // s; -1 when not given
    double bloodAt = -1;                      // s; -1 when not given
    std::vector<ShotCameraCommand> commands;  // by time, ties in the order given
    bool overShoulder = false;                // each picture from over the player's right shoulder
};

class DebugShot {
public:
    class Runner;

    static constexpr eng::Vec3 k_DefaultFrom{-0.4f, 1.9f, 0.6f};  // m, beside the lobby's entrance
    static constexpr eng::Vec3 k_DefaultLook{-3.0f, 0.8f, 1.6f};  // m, across the lobby
    static constexpr std::string_view k_DefaultTimes = "6";       // s; the first scene has settled by then

    // After the first scene has loaded: with a non-empty "-shot" on anything but a dedicated
    // server, an object "DebugShot" with a runner for that path.
    static void Boot();

    // Exactly three numbers separated by commas; anything else gives the fallback.
    static eng::Vec3 Vec(std::string_view text, eng::Vec3 fallback);
    // A number in the invariant format; none when unreadable, NaN or infinite.
    static std::optional<double> Seconds(std::string_view text);
    // Times separated by ",", unreadable items skipped, sorted ascending.
    static std::vector<double> Times(std::string_view text);
    // Items separated by ";", each a time, "=" and a command; items without "=", with nothing
    // before it or with an unreadable time are skipped. Sorted by time.
    static std::vector<ShotCameraCommand> CameraCommands(std::string_view text);
    // The options of this process.
    static ShotScript ReadScript();
    // The path itself for a single shot; otherwise the path's folder joined with its file name
    // without extension, "_", the shot number and the extension.
    static std::string ShotFile(const std::string& path, int index, int count);
};

}  // namespace qm
