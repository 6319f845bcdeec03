#pragma once
// A room of the real program on loopback, headless, as shard 1, speaking to the account service
// the arguments name. Only the room is given the rooms' key: the environment is as it was once the
// child has started. Header-only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"

namespace eng::test {

inline std::unique_ptr<ChildProcess> StartKeyedRoom(uint16_t port, const std::vector<std::string>& backend,
                                                    const std::string& serverKey) {
    std::vector<std::string> arguments = {"-server", "-headless", "-port", std::to_string(port), "-shard", "1"};
    arguments.insert(arguments.end(), backend.begin(), backend.end());
    const ScopedEnv key("QUILLMARCH_SERVER_KEY", serverKey);
    return std::make_unique<ChildProcess>(QM_PROGRAM, arguments);
}

}  // namespace eng::test
