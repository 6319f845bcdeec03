#pragma once
// A room's record of one admitted client: who the account is and what it fights with.

#include <string>
#include <vector>

namespace qm {

struct PlayerAccount {
    std::string accountId;  // empty for a guest
    std::string displayName;
    std::string primary;  // weapon ids
    std::string secondary;
    std::vector<std::string> owned;
    std::string body = "male";  // "male" or "female"
    bool verified = false;      // admitted through a valid ticket; anyone else is a guest
};

}  // namespace qm
