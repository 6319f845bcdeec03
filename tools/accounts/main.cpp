// The local account service: device sign-in, profiles, the shop, loadouts, join tickets and the
// rooms' signed posts, over HTTPS with a self-signed certificate whose pin it prints at start.
//
//   quillmarch-accounts [-port N] [-data FOLDER] [-listen ADDRESS]
//
// The server key that it shares with the rooms comes from QUILLMARCH_SERVER_KEY.

#include <httplib.h>
#include <signal.h>

#include <unistd.h>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "AccountRoutes.h"
#include "AccountStore.h"
#include "Certificate.h"
#include "engine/system/Log.h"
#include "engine/system/PrivateFile.h"

namespace {

constexpr int k_DefaultPort = 8443;
constexpr const char* k_DefaultData = "accounts-data";
constexpr const char* k_DefaultListen = "127.0.0.1";  // loopback: nothing outside this machine reaches it
constexpr const char* k_DatabaseName = "accounts.sqlite";
constexpr size_t k_MaxRequestBytes = 64 * 1024;  // bytes; every record is far smaller
constexpr time_t k_ReadTimeout = 10;             // s
constexpr int k_ExitUsage = 2;
constexpr int k_ExitFailure = 1;

struct Options {
    int port = k_DefaultPort;
    std::filesystem::path data = k_DefaultData;
    std::string listen = k_DefaultListen;
    std::string error;
};

// Takes options as name and value pairs and stops at the first error. An option that comes last
// without its value falls through to the unknown option branch, and a repeated option keeps its
// last value.
Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "-port" && hasValue) {
            const std::string_view value = argv[++i];
            int port = -1;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The whole value must be digits: "8443x" stops early at the x and is refused, and
            // "70000" parses but is out of range. Zero is allowed and asks for any free port.
            if (error != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                options.error = "bad port " + std::string(value);
            }
            options.port = port;
        } else if (name == "-data" && hasValue) {
            options.data = argv[++i];
        } else if (name == "-listen" && hasValue) {
            options.listen = argv[++i];
        } else {
            options.error = "unknown option " + std::string(name);
        }
        if (!options.error.empty()) break;
    }
    return options;
}

// Trims white space from both ends, so that a key read from a file with a final newline still
// matches. For " abc\n" the first kept index is 1 and the last is 3, which gives 3 characters. An
// unset or blank variable gives an empty key.
std::string ServerKey() {
    const char* value = std::getenv("QUILLMARCH_SERVER_KEY");
    std::string key = value ? value : "";
    const size_t first = key.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return key.substr(first, key.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm::accounts;
    const Options options = ReadOptions(argc, argv);
    if (!options.error.empty()) {
        eng::LogError("[Quillmarch] Account service: {}", options.error);
        eng::LogError("usage: quillmarch-accounts [-port N] [-data FOLDER] [-listen ADDRESS]");
        return k_ExitUsage;
    }
    // Stop signals are taken by a thread of our own, so that the server stops between requests.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads inherit the mask, so this must come before any are started; otherwise a signal could
    // reach an unblocked thread and kill the process instead of waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process.
    signal(SIGPIPE, SIG_IGN);

    // The certificate and the database both live in this folder, so it has to exist first.
    if (!eng::MakePrivateFolders(options.data)) {
        eng::LogError("[Quillmarch] Account service cannot make its data folder {}", options.data.string());
        return k_ExitFailure;
    }
    const ServiceCertificate certificate = LoadOrCreateCertificate(options.data);
    if (!certificate.error.empty()) {
        eng::LogError("[Quillmarch] Account service: {}", certificate.error);
        return k_ExitFailure;
    }
    // Declared before the server, so it is destroyed after it and outlives the routes that use it.
    AccountStore store(options.data / k_DatabaseName);
    if (!store.Open()) {
        eng::LogError("[Quillmarch] Account service cannot open its accounts: {}", store.Error());
        return k_ExitFailure;
    }
    // A missing key is only a warning, and the service still starts.
    const std::string key = ServerKey();
    if (key.empty()) {
        eng::LogWarning(
            "[Quillmarch] Account service has no QUILLMARCH_SERVER_KEY: join tickets and room posts are refused");
    }

    httplib::SSLServer server(certificate.certificateFile.c_str(), certificate.keyFile.c_str());
    if (!server.is_valid()) {
        eng::LogError("[Quillmarch] Account service cannot use its certificate");
        return k_ExitFailure;
    }
    server.set_payload_max_length(k_MaxRequestBytes);
    server.set_read_timeout(k_ReadTimeout, 0);
    server.set_logger(
        [](const httplib::Request& req, const httplib::Response& res) { eng::LogInfo(LoggedRequest(req, res)); });
    RegisterAccountRoutes(server, store, RouteSettings{key, [] { return static_cast<int64_t>(std::time(nullptr)); }});

    // Binding is apart from listening, so that a port in use is reported before the stop thread
    // exists, and the port chosen for 0 is known. Both ways of failing end as a value that is not
    // positive.
    const int port = options.port == 0 ? server.bind_to_any_port(options.listen)
                                       : (server.bind_to_port(options.listen, options.port) ? options.port : -1);
    if (port <= 0) {
        eng::LogError("[Quillmarch] Account service cannot listen on {}:{}", options.listen, options.port);
        return k_ExitFailure;
    }
    // Holds the server by reference, so it must be joined before main returns. sigwait takes one
    // blocked signal, and stop() then makes listen_after_bind return in the main thread.
    std::thread stopper([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        eng::LogInfo("[Quillmarch] Account service stopping on signal {}", received);
        server.stop();
    });
    eng::LogInfo("[Quillmarch] Account service certificate pin {}", certificate.pin);
    // Shows the bound port, which differs from the option when that was 0.
    eng::LogInfo("[Quillmarch] Account service listening on https://{}:{}", options.listen, port);
    // Blocks here until the server stops.
    const bool listened = server.listen_after_bind();
    if (!listened) {
        // The stop thread still waits on its signal; send it one so that it ends too.
        kill(getpid(), SIGTERM);
    }
    // SIGTERM is blocked in this process, so one sent before the thread reaches sigwait stays
    // pending and is not lost. Destroying the thread unjoined would terminate the program.
    stopper.join();
    eng::LogInfo("[Quillmarch] Account service stopped");
    return listened ? 0 : k_ExitFailure;
}
