#pragma once
// The surroundings of a run of the real programs on loopback: a settings folder of its own (the
// players keep their device credentials there, not in the user's), the real account service, and
// each program's whole log kept in the folder; a failed run shows the end of each. Header-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/Crypto.h"
#include "engine/system/SettingsStore.h"
#include "support/AccountServiceProcess.h"
#include "support/ChildProcess.h"
#include "support/RunRequest.h"
#include "support/ScopedEnv.h"

namespace eng::test {

inline constexpr double k_ProgramStartTimeout = 60;  // s; a sanitizer build starts slowly on a busy machine

inline size_t CountLines(const ChildProcess& process, std::string_view text) {
    const std::vector<std::string>& lines = process.Lines();
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [text](const std::string& line) { return line.find(text) != std::string::npos; }));
}

inline bool SaidLine(const ChildProcess& process, std::string_view text) { return CountLines(process, text) > 0; }

class ProgramRoom {
public:
    explicit ProgramRoom(std::string serverKey)
        : m_Settings("XDG_CONFIG_HOME", (m_Data.Path() / "settings").string()),
          m_Accounts(QM_ACCOUNTS_PROGRAM, m_Data.Path() / "accounts", std::move(serverKey)) {}
    ~ProgramRoom() {
        // A failed run first shows each program's own verdict, so that it is read even where the
        // tails that follow are cut short.
        if (::testing::Test::HasFailure()) {
            for (const auto& [name, process] : m_Processes) {
                for (const std::string& line : process->Lines()) {
                    if (line.find("SMOKE FAIL") != std::string::npos || line.find("SMOKE PASS") != std::string::npos)
                        std::printf("--- the %s: %s\n", name.c_str(), line.c_str());
                }
            }
        }
        for (const auto& [name, process] : m_Processes) {
            const std::filesystem::path log = m_Data.Path() / (name + ".log");
            std::ofstream file(log);
            for (const std::string& line : process->Lines()) file << line << '\n';
            if (!::testing::Test::HasFailure()) continue;
            const std::vector<std::string>& lines = process->Lines();
            const size_t from = lines.size() > k_TailLines ? lines.size() - k_TailLines : 0;
            std::string tail;
            for (size_t i = from; i < lines.size(); ++i) tail += "  " + lines[i] + "\n";
            std::printf("--- last lines of the %s (log %s):\n%s", name.c_str(), log.c_str(), tail.c_str());
        }
    }
    ProgramRoom(const ProgramRoom&) = delete;
    ProgramRoom& operator=(const ProgramRoom&) = delete;

    bool StartAccounts() { return m_Accounts.Start(k_ProgramStartTimeout); }
    AccountServiceProcess& Accounts() { return m_Accounts; }

    // Makes the profile's account ahead of the run, set up under the given name, and stores its
    // device credential where the program looks for it, so the program only has to sign in.
    // The reason is given when the account service refused a step.
    std::optional<std::string> SignUpAhead(const std::string& profile, const std::string& displayName) {
        const std::optional<std::vector<uint8_t>> id = RandomBytes(k_DeviceIdBytes);
        const std::optional<std::vector<uint8_t>> secret = RandomBytes(k_SecretBytes);
        if (!id || !secret) return "no random source";
        const std::string deviceId = Hex(*id);
        const std::string deviceSecret = Hex(*secret);
        const HttpsResponse signUp =
            Post("/v1/auth/device", nlohmann::json{{"deviceId", deviceId}, {"secret", deviceSecret}}.dump(), "");
        if (signUp.status != 200) return "sign-up answered " + std::to_string(signUp.status) + ": " + signUp.error;
        const nlohmann::json answer = nlohmann::json::parse(signUp.body, nullptr, false);
        const std::string token = answer.is_object() ? answer.value("token", "") : "";
        if (token.empty()) return "sign-up gave no token";
        const HttpsResponse setUp =
            Post("/v1/profile/onboard",
                 nlohmann::json{{"displayName", displayName}, {"turnStyle", "snap45"}, {"body", "male"}}.dump(), token);
        if (setUp.status != 200) return "set-up answered " + std::to_string(setUp.status) + ": " + setUp.error;
        // The settings folder is this run's own (the variable is set above), as the program's is.
        SettingsStore settings(SettingsStore::DefaultFile());
        settings.SetString("quillmarch.device." + profile, deviceId + "|" + deviceSecret);
        if (!settings.Save()) return "the credential could not be saved in " + settings.File().string();
        return std::nullopt;
    }

    // The program with the account service's address and pin after the given arguments.
    ChildProcess& Start(const std::string& name, std::vector<std::string> args) {
        args.insert(args.end(), {"-backend", m_Accounts.BaseUrl(), "-backendPin", m_Accounts.Pin()});
        m_Processes.emplace_back(name, std::make_unique<ChildProcess>(QM_PROGRAM, args));
        return *m_Processes.back().second;
    }

private:
    HttpsResponse Post(const std::string& path, const std::string& body, const std::string& token) const {
        HttpsRequestOptions options;
        options.method = "POST";
        options.url = m_Accounts.BaseUrl() + path;
        options.pinSha256 = m_Accounts.Pin();
        options.body = body;
        options.headers.emplace_back("Content-Type", "application/json");
        if (!token.empty()) options.headers.emplace_back("Authorization", "Bearer " + token);
        return RunRequest(options);
    }

    static constexpr size_t k_TailLines = 40;
    static constexpr size_t k_DeviceIdBytes = 16;
    static constexpr size_t k_SecretBytes = 32;
    TemporaryFolder m_Data;
    ScopedEnv m_Settings;
    AccountServiceProcess m_Accounts;
    std::vector<std::pair<std::string, std::unique_ptr<ChildProcess>>> m_Processes;
};

}  // namespace eng::test
