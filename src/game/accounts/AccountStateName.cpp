/*
 * Turns a state into text through a switch without a default, so a compiler that warns about
 * unhandled enumerators can point out a new state that still lacks a name.
 */
#include "game/accounts/AccountStateName.h"

namespace qm {

std::string AccountStateName(AccountService::State state) {
    switch (state) {
        case AccountService::State::Idle:
            return "Idle";
        case AccountService::State::SigningIn:
            return "SigningIn";
        case AccountService::State::NeedsOnboarding:
            return "NeedsOnboarding";
        case AccountService::State::Ready:
            return "Ready";
        case AccountService::State::Offline:
            return "Offline";
    }
    return std::to_string(static_cast<int32_t>(state));
}

}  // namespace qm
