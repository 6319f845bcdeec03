/*
 * Turns the command line into a screenshot run. Boot checks that one was asked for and attaches a
 * Runner, which later calls ReadScript for the options and ShotFile for the name of each picture.
 * Seconds is the one number parser: Vec, Times and CameraCommands split their text and hand it the
 * pieces. Unreadable numbers do not stop the run with an error: a vector falls back whole, a list
 * loses the item, a cue stays off.
 */
#include "game/debugging/DebugShot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/scene/GameObject.h"
#include "game/core/CommandLine.h"
#include "game/core/TextTrim.h"
#include "game/debugging/DebugShotRunner.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {

// The pieces between separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    // The pieces are views into the caller's text and must not outlive it. An empty text gives one
    // empty piece, so the result is never empty.
    std::vector<std::string_view> parts;
    size_t begin = 0;
    while (true) {
        const size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

}  // namespace

void DebugShot::Boot() {
    if (DedicatedServer::Active()) return;
    std::string path = CommandLine::Get("-shot", "");
    if (path.empty()) return;
    // A root object: the first scene is the only one this process loads, so nothing unloads it.
    eng::GameObject& object = eng::GameObject::Create("DebugShot");
    object.AddComponent<Runner>(std::move(path));
}

std::optional<double> DebugShot::Seconds(std::string_view text) {
    text = TrimSpace(text);
    // A leading plus is a sign like any other; the parser below takes only the minus.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The whole text must be consumed: "6s" stops at the s and is refused, and so is "1e400",
    // which reports a range error.
    if (error != std::errc() || stop != end) return std::nullopt;
    // A time or a coordinate that is NaN or infinite can never be reached or drawn.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

eng::Vec3 DebugShot::Vec(std::string_view text, eng::Vec3 fallback) {
    const std::vector<std::string_view> parts = Split(text, ',');
    if (parts.size() != 3) return fallback;
    eng::Vec3 v{0.0f};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> number = Seconds(parts[static_cast<size_t>(i)]);
        if (!number) return fallback;
        v[i] = static_cast<float>(*number);
        if (!std::isfinite(v[i])) return fallback;  // beyond the range of a float
    }
    return v;
}

std::vector<double> DebugShot::Times(std::string_view text) {
    std::vector<double> times;
    for (std::string_view item : Split(text, ',')) {
        // "3,x,1" ends up as 1 and 3. Equal times are kept and give a picture each.
        if (const std::optional<double> time = Seconds(item)) times.push_back(*time);
    }
    std::sort(times.begin(), times.end());
    return times;
}

std::vector<ShotCameraCommand> DebugShot::CameraCommands(std::string_view text) {
    std::vector<ShotCameraCommand> commands;
    for (std::string_view item : Split(text, ';')) {
        // The first "=" splits the item, so the command may contain more of them: "2.5=a=b" gives
        // time 2.5 and command "a=b".
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        const std::optional<double> time = Seconds(item.substr(0, equals));
        if (!time) continue;
        commands.push_back({*time, std::string(TrimSpace(item.substr(equals + 1)))});
    }
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ShotCameraCommand& a, const ShotCameraCommand& b) { return a.time < b.time; });
    return commands;
}

ShotScript DebugShot::ReadScript() {
    ShotScript script;
    script.from = Vec(CommandLine::Get("-shotFrom", ""), k_DefaultFrom);
    script.look = Vec(CommandLine::Get("-shotLook", ""), k_DefaultLook);
    script.times = Times(CommandLine::Get("-shotAt", k_DefaultTimes));
    // HandleCues runs a cue only for times from 0 upwards, so -1 turns it off, and so does a
    // negative time given in the option.
    script.knockAt = Seconds(CommandLine::Get("-shotKnock", "")).value_or(-1.0);
    script.tabletAt = Seconds(CommandLine::Get("-shotTablet", "")).value_or(-1.0);
    script.bloodAt = Seconds(CommandLine::Get("-shotBlood", "")).value_or(-1.0);
    script.commands = CameraCommands(CommandLine::Get("-shotCam", ""));
    script.overShoulder = CommandLine::Has("-shotHead");
    return script;
}

std::string DebugShot::ShotFile(const std::string& path, int index, int count) {
    // Numbers start at 0, as TakeShot passes them: "out/pic.png" with index 1 of 3 becomes
    // "out/pic_1.png".
    if (count == 1) return path;
    const std::filesystem::path whole(path);
    const std::string name = whole.stem().string() + "_" + std::to_string(index) + whole.extension().string();
    return (whole.parent_path() / name).string();
}

}  // namespace qm
