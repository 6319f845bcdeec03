// quillmarch-bench: a full room measured. The real dedicated server and eight real scripted
// fighters run as processes on loopback and fight one melee; one fighter draws its view into a
// window on a virtual display with the software rasteriser, the others run headless. Each process
// writes its own frame figures; the server's CPU and memory are read from the system. The run
// fails when nobody was hit or killed, or a program did not last the fight, and otherwise prints a
// "name value" line for each figure.
//
//   quillmarch-bench [--idle-seconds S] [--phase-seconds S] [--melee-seconds S] [--keep] [--shot PNG]
//
// The room fills in steps (2, then 4, then 8 fighters), each held for the phase's time, and the full
// room fights on for the melee's time so that corpses and gore pile up to their caps. With --shot the
// viewing fighter takes pictures over its shoulder through the melee (PNG_0, PNG_1, ...; a loaded
// machine runs game time behind, so the late ones may not come) and quits after the last, so its
// memory at the end is not read.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "room/FrameLog.h"
#include "room/ProcessUsage.h"
#include "room/RoomProcess.h"
#include "support/RoomPorts.h"
#include "support/VirtualDisplay.h"

namespace qm::bench {
namespace {

constexpr int k_Fighters = 8;
constexpr uint16_t k_StatusOffset = 100;
constexpr double k_StartTimeout = 60.0;  // s for a program to come up on a busy machine
constexpr double k_StopTimeout = 20.0;   // s for a program to end once asked
constexpr double k_Settle = 3.0;         // s after the room is up before its idle CPU is read
constexpr double k_FightTime = 86400.0;  // s a fighter would fight on; it is stopped long before
constexpr double k_P99 = 0.99;
constexpr double k_ShotLead = 5.0;    // s before the melee ends that the last picture is due
constexpr double k_ShotEvery = 20.0;  // s of game time between pictures
constexpr size_t k_TailLines = 30;
// The software rasteriser's own threads; the main thread's figures leave its work out anyway.
constexpr const char* k_RasteriserThreads = "LP_NUM_THREADS=2";
// Nothing listens here, so a fighter's account requests fail at once and stay on this machine.
constexpr const char* k_NoAccountService = "https://127.0.0.1:9";

struct Options {
    double idleSeconds = 10.0;
    double phaseSeconds = 20.0;
    double meleeSeconds = 150.0;
    bool keep = false;
    std::string shot;  // the picture's path; none without --shot
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--keep") {
            options.keep = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        if (option == "--shot") {
            options.shot = argv[++i];
            if (options.shot.empty()) return std::nullopt;
            continue;
        }
        char* end = nullptr;
        const double value = std::strtod(argv[++i], &end);
        if (end == argv[i] || *end != '\0' || !(value > 0.0) || value > k_FightTime) return std::nullopt;
        if (option == "--idle-seconds") {
            options.idleSeconds = value;
        } else if (option == "--phase-seconds") {
            options.phaseSeconds = value;
        } else if (option == "--melee-seconds") {
            options.meleeSeconds = value;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The folder of one run: logs and frame figures. Kept when asked for or when the run failed.
class RunFolder {
public:
    RunFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmarch-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_Path = pattern;
    }
    ~RunFolder() {
        if (m_Path.empty()) return;
        if (keep) {
            std::fprintf(stderr, "logs and frame figures kept in %s\n", m_Path.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    bool keep = false;

private:
    std::filesystem::path m_Path;
};

struct Room {
    std::unique_ptr<RoomProcess> server;
    std::vector<std::unique_ptr<RoomProcess>> fighters;  // the first draws its view
    std::vector<std::filesystem::path> fighterFigures;
    std::filesystem::path serverFigures;
    double idleCpuPercent = 0.0;
    ProcessUsage serverAtEnd;
    ProcessUsage viewerAtEnd;
};

// Figures printed one a line, and the reasons a run failed.
struct Report {
    std::vector<std::string> failures;
    void Fail(std::string reason) { failures.push_back(std::move(reason)); }
    static void Figure(const char* name, double value) { std::printf("%s %.3f\n", name, value); }
};

class RoomBench {
public:
    RoomBench(Options options, RunFolder& folder) : m_Options(options), m_Folder(folder) {}

    bool Run(Report& report) {
        if (!StartServer(report) || !MeasureIdle(report)) return false;
        if (!m_Display.Name()) {
            report.Fail("no virtual display: the viewing fighter needs Xvfb");
            return false;
        }
        for (const int count : {2, 4, k_Fighters}) {
            if (!FillTo(count, report)) return false;
            Wait(m_Options.phaseSeconds);
        }
        Wait(m_Options.meleeSeconds);
        ReadEndUsage(report);
        return StopAll(report);
    }

    const Room& Result() const { return m_Room; }

private:
    std::filesystem::path In(const std::string& name) const { return m_Folder.Path() / name; }

    bool StartServer(Report& report) {
        const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, k_StatusOffset);
        if (!port) {
            report.Fail("no free room port on loopback");
            return false;
        }
        m_Port = *port;
        m_Room.serverFigures = In("server.frames");
        m_Room.server = std::make_unique<RoomProcess>(
            "server", In("server.log"), std::vector<std::string>{}, QM_PROGRAM,
            std::vector<std::string>{"-server", "-headless", "-port", std::to_string(m_Port), "-frameFigures",
                                     m_Room.serverFigures.string()});
        if (!m_Room.server->WaitForLine("Training dummy spawned", k_StartTimeout)) {
            report.Fail("the server did not come up with its dummy:\n" + m_Room.server->Tail(k_TailLines));
            return false;
        }
        return true;
    }

    bool MeasureIdle(Report& report) {
        Wait(k_Settle);
        const std::optional<ProcessUsage> before = ReadUsage(m_Room.server->Pid());
        Wait(m_Options.idleSeconds);
        const std::optional<ProcessUsage> after = ReadUsage(m_Room.server->Pid());
        if (!before || !after) {
            report.Fail("the server went away while idle:\n" + m_Room.server->Tail(k_TailLines));
            return false;
        }
        m_Room.idleCpuPercent = 100.0 * (after->cpuSeconds - before->cpuSeconds) / m_Options.idleSeconds;
        return true;
    }

    // Starts fighters until there are `count`, each in the room before the next comes.
    bool FillTo(int count, Report& report) {
        while (static_cast<int>(m_Room.fighters.size()) < count) {
            const int index = static_cast<int>(m_Room.fighters.size());
            const bool viewer = index == 0;
            const std::string name = fmt::format("fighter{}", index + 1);
            const std::filesystem::path figures = In(name + ".frames");
            std::vector<std::string> arguments{"-smoketest",      "fighter",
                                               "-connect",        fmt::format("127.0.0.1:{}", m_Port),
                                               "-smoketimeout",   fmt::format("{:.0f}", k_FightTime),
                                               "-backend",        k_NoAccountService,
                                               "-profile",        name,
                                               "-nosplash",       "-frameFigures",
                                               figures.string()};
            std::vector<std::string> environment;
            if (viewer) {
                environment = {"DISPLAY=" + *m_Display.Name(), k_RasteriserThreads};
                if (!m_Options.shot.empty()) {
                    arguments.insert(arguments.end(), {"-shot", m_Options.shot, "-shotAt", ShotTimes(), "-shotHead"});
                }
            } else {
                arguments.insert(arguments.begin(), "-headless");
            }
            m_Room.fighterFigures.push_back(figures);
            m_Room.fighters.push_back(
                std::make_unique<RoomProcess>(name, In(name + ".log"), environment, QM_PROGRAM, arguments));
            if (!m_Room.fighters.back()->WaitForLine("SMOKE: in the room", k_StartTimeout)) {
                report.Fail(fmt::format("{} did not get into the room:\n{}", name,
                                        m_Room.fighters.back()->Tail(k_TailLines)));
                return false;
            }
        }
        return true;
    }

    // From the full room on to shortly before the melee ends, in the viewer's game time.
    std::string ShotTimes() const {
        const double last = 3.0 * m_Options.phaseSeconds + m_Options.meleeSeconds - k_ShotLead;
        std::string times;
        for (double at = 2.0 * m_Options.phaseSeconds; at <= last; at += k_ShotEvery) {
            times += fmt::format("{}{:.1f}", times.empty() ? "" : ",", at);
        }
        return times.empty() ? fmt::format("{:.1f}", std::max(last, 0.0)) : times;
    }

    void ReadEndUsage(Report& report) {
        const std::optional<ProcessUsage> server = ReadUsage(m_Room.server->Pid());
        const std::optional<ProcessUsage> viewer = ReadUsage(m_Room.fighters.front()->Pid());
        if (server) m_Room.serverAtEnd = *server;
        if (viewer) m_Room.viewerAtEnd = *viewer;
        if (!server) report.Fail("the server did not last the fight");
        if (!viewer && m_Options.shot.empty()) report.Fail("the viewing fighter did not last the fight");
    }

    bool StopAll(Report& report) {
        for (auto& fighter : m_Room.fighters) {
            // The viewer that took the picture has quit of its own accord.
            if (fighter == m_Room.fighters.front() && !m_Options.shot.empty()) continue;
            if (!fighter->Running()) {
                report.Fail(fighter->Name() + " did not last the fight:\n" + fighter->Tail(k_TailLines));
            }
        }
        for (auto& fighter : m_Room.fighters) {
            const std::optional<int> code = fighter->Stop(k_StopTimeout);
            if (code != 0) report.Fail(fighter->Name() + " did not stop cleanly:\n" + fighter->Tail(k_TailLines));
        }
        if (m_Room.server->Stop(k_StopTimeout) != 0) {
            report.Fail("the server did not stop cleanly:\n" + m_Room.server->Tail(k_TailLines));
        }
        return report.failures.empty();
    }

    Options m_Options;
    RunFolder& m_Folder;
    eng::test::VirtualDisplay m_Display;
    uint16_t m_Port = 0;
    Room m_Room;
};

std::vector<double> Kept(std::span<const FrameRow> rows) {
    std::vector<double> values;
    for (const FrameRow& row : rows) values.push_back(row.KeptMs());
    return values;
}

std::vector<double> Counted(std::span<const FrameRow> rows, std::string_view name) {
    std::vector<double> values;
    for (const FrameRow& row : rows) values.push_back(static_cast<double>(row.Count(name, 0)));
    return values;
}

// The last value of a running total in the rows, 0 without one.
double Total(std::span<const FrameRow> rows, std::string_view name) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int64_t value = it->Count(name);
        if (value >= 0) return static_cast<double>(value);
    }
    return 0.0;
}

void ServerFigures(const Room& room, std::span<const FrameRow> server, Report& report) {
    const std::vector<FrameRow> full = RowsWhere(server, "players", k_Fighters);
    if (full.empty()) report.Fail("the server never had all eight fighters at once");
    Report::Figure("server_frame_p99_ms", Percentile(Kept(full), k_P99));
    Report::Figure("server_idle_cpu_percent", room.idleCpuPercent);
    Report::Figure("server_rss_mb", room.serverAtEnd.peakResidentMb);
    for (const int fighters : {2, 4, k_Fighters}) {
        const std::vector<FrameRow> rows = RowsWhere(server, "players", fighters);
        Report::Figure(fmt::format("server_frame_mean_{}_fighters_ms", fighters).c_str(), Mean(Kept(rows)));
    }
}

void TrafficFigures(std::span<const FrameRow> server, const std::vector<std::vector<FrameRow>>& fighters) {
    // Everything every program sent, over the records in it.
    double wire = Total(server, "wire_sent");
    double records = Total(server, "record_sent");
    std::vector<double> received;
    for (const std::vector<FrameRow>& rows : fighters) {
        wire += Total(rows, "wire_sent");
        records += Total(rows, "record_sent");
        received.push_back(RatePerSecond(RowsWhere(rows, "players", k_Fighters), "wire_received"));
    }
    Report::Figure("wire_overhead_ratio", records > 0.0 ? wire / records : 0.0);
    Report::Figure("client_received_bytes_per_s", Mean(received));
}

// The viewer's worst case: the full room with the most corpses it saw; with how much gore lay there.
void ClientFigures(const Room& room, std::span<const FrameRow> viewer, Report& report) {
    const std::vector<FrameRow> full = RowsWhere(viewer, "players", k_Fighters);
    if (full.empty()) report.Fail("the viewing fighter never saw all eight fighters at once");
    const int64_t corpses = static_cast<int64_t>(Largest(Counted(full, "corpses")));
    const std::vector<FrameRow> worst = RowsWhere(full, "corpses", corpses);
    std::vector<double> drawCalls;
    std::vector<double> triangles;
    for (const FrameRow& row : worst) {
        // A camera's picture costs its own pass and the sun's shadow map: one eye's share of a frame.
        drawCalls.push_back(static_cast<double>(row.Count("draw_calls", 0) + row.Count("shadow_draw_calls", 0)));
        triangles.push_back(static_cast<double>(row.Count("triangles", 0) + row.Count("shadow_triangles", 0)));
    }
    Report::Figure("client_frame_p99_ms", Percentile(Kept(worst), k_P99));
    Report::Figure("client_frame_max_ms", Largest(Kept(full)));
    Report::Figure("client_draw_calls", Largest(drawCalls));
    Report::Figure("client_triangles", Largest(triangles));
    Report::Figure("client_rss_mb", room.viewerAtEnd.peakResidentMb);
    // What the worst case held.
    Report::Figure("client_worst_corpses", static_cast<double>(corpses));
    for (const char* gore : {"pools", "gibs", "pieces"}) {
        Report::Figure(fmt::format("client_worst_{}", gore).c_str(), Largest(Counted(worst, gore)));
    }
}

// The melee must have been one: hits and deaths, as the server logged them.
void FightFigures(const RoomProcess& server, Report& report) {
    const size_t hits = server.CountLines("[Quillmarch] HIT ");
    const size_t deaths = server.CountLines("[Quillmarch] DEATH ");
    if (hits == 0) report.Fail("nobody was hit in the melee");
    if (deaths == 0) report.Fail("nobody died in the melee");
    Report::Figure("room_hits", static_cast<double>(hits));
    Report::Figure("room_deaths", static_cast<double>(deaths));
    Report::Figure("room_decapitations", static_cast<double>(server.CountLines(": Decapitated, killed by")));
    Report::Figure("room_bisections", static_cast<double>(server.CountLines(": Bisected, killed by")));
}

std::optional<std::vector<FrameRow>> Figures(const std::filesystem::path& file, Report& report) {
    std::optional<std::vector<FrameRow>> rows = ReadFrameLog(file);
    if (!rows || rows->empty()) report.Fail("no frame figures in " + file.string());
    return rows;
}

int Main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: quillmarch-bench [--idle-seconds S] [--phase-seconds S] [--melee-seconds S] [--keep] "
                     "[--shot PNG]\n");
        return 2;
    }
    RunFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "quillmarch-bench: no temporary folder\n");
        return 1;
    }
    folder.keep = options->keep;
    // The fighters keep their settings in the run's folder, not in the user's.
    setenv("XDG_CONFIG_HOME", (folder.Path() / "settings").c_str(), 1);
    Report report;
    RoomBench bench(*options, folder);
    if (bench.Run(report)) {
        const Room& room = bench.Result();
        std::optional<std::vector<FrameRow>> server = Figures(room.serverFigures, report);
        std::vector<std::vector<FrameRow>> fighters;
        for (const std::filesystem::path& file : room.fighterFigures) {
            fighters.push_back(Figures(file, report).value_or(std::vector<FrameRow>{}));
        }
        if (server && !fighters.empty()) {
            FightFigures(*room.server, report);
            ServerFigures(room, *server, report);
            TrafficFigures(*server, fighters);
            ClientFigures(room, fighters.front(), report);
        }
    }
    for (const std::string& failure : report.failures) std::fprintf(stderr, "quillmarch-bench: FAIL: %s\n", failure.c_str());
    if (!report.failures.empty()) folder.keep = true;
    return report.failures.empty() ? 0 : 1;
}

}  // namespace
}  // namespace qm::bench

int main(int argc, char** argv) { return qm::bench::Main(argc, argv); }
