#pragma once
// The real account service as a child process on loopback, with its data in a temporary folder
// that goes when the fixture does. It picks a free port itself and says which, with its pin.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/ChildProcess.h"

namespace eng::test {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

class AccountServiceProcess {
public:
    // `serverKey` empty starts the service without one.
    AccountServiceProcess(std::string program, std::filesystem::path dataFolder, std::string serverKey);

    // Starts the service and waits until it listens; false when it did not within the time.
    bool Start(double timeoutSeconds);
    // Starts it again after a stop, on the port it had and with the data it kept, so that the
    // programs that know its address and pin find it again; false when either changed.
    bool Restart(double timeoutSeconds);
    // Kills it with no chance to tidy up, as a power cut or an out-of-memory kill would.
    void KillHard();
    // Asks it to stop and waits for its exit code.
    std::optional<int> Stop(double timeoutSeconds);

    const std::string& Pin() const { return m_Pin; }
    uint16_t Port() const { return m_Port; }
    std::string BaseUrl() const;
    // Waits for a line containing the text, e.g. the log line of one request.
    bool WaitForLine(std::string_view text, double timeoutSeconds);
    // Every line so far contains none of the text.
    bool NeverSaid(std::string_view text) const;
    ChildProcess* Process() { return m_Process.get(); }

private:
    bool StartOn(uint16_t wanted, double timeoutSeconds);  // 0: any free port

    std::string m_Program;
    std::filesystem::path m_Data;
    std::string m_Key;
    std::unique_ptr<ChildProcess> m_Process;
    std::string m_Pin;
    uint16_t m_Port = 0;
};

}  // namespace eng::test
