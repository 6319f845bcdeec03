#pragma once
// Admission to a room. The connection approval hands each client's join ticket here; a ticket
// made with the server key, not expired, not seen before, of an account not already present and
// with a loadout the account may carry admits the client under that account. Without a server
// key, or where guests are allowed, clients without a ticket come in as guests. The rest of the
// server reads the admitted accounts from here. Main thread only; the whole process shares it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/accounts/AccountRecords.h"
#include "game/accounts/PlayerAccount.h"

namespace qm {

class ServerAccounts {
public:
    // Nonces are only swept once this many are remembered; each stays at least until its ticket
    // has expired, so a ticket can never be used twice.
    static constexpr size_t k_PruneThreshold = 512;

    // "-serverKey", else "QUILLMARCH_SERVER_KEY", trimmed; none when empty. Read at every use, so
    // it is never kept anywhere but where it came from.
    static std::optional<std::string> ServerKey();
    // No server key, "-allowGuests", or a configuration that does not require tickets.
    static bool GuestsAllowed();

    // Admits the client (none) or refuses it (the reason the client is shown). An admitted
    // client's account is recorded, replacing any earlier record under its id.
    static std::optional<std::string> Admit(uint64_t clientId, std::string_view ticket, int64_t nowUnix);

    static std::optional<PlayerAccount> TryGet(uint64_t clientId);
    // The client of a verified account with exactly this id.
    static std::optional<uint64_t> TryFindClient(std::string_view accountId);
    static void Remove(uint64_t clientId);
    // Forgets every account and every seen nonce, as when the server stops.
    static void Clear();
    static PlayerAccount Guest();
    // Once many nonces are remembered, forgets those whose tickets expired before `now`.
    static void Prune(int64_t now);
    // Whether the ticket's loadout may be carried; when not, `why` says what is wrong with it.
    static bool LoadoutValid(const TicketPayload& payload, std::string& why);

    static size_t AccountCount() { return s_ByClient.size(); }
    static size_t NonceCount() { return s_SeenNonces.size(); }

private:
    static std::map<uint64_t, PlayerAccount> s_ByClient;
    static std::unordered_map<std::string, int64_t> s_SeenNonces;  // nonce to its ticket's expiry, Unix s
};

}  // namespace qm
