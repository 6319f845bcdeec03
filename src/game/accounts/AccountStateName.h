#pragma once
// The account service's state as the screens and the smoke run print it.

#include <string>

#include "game/accounts/AccountService.h"

namespace qm {

// The state's own name; a value that is none of the states prints as its number.
std::string AccountStateName(AccountService::State state);

}  // namespace qm
