/*
 * Decides who may enter a room and remembers each admitted client. Admit sends a ticket through
 * JoinTicket::Verify, then through the replay, duplicate-account and loadout checks, and stores a
 * PlayerAccount under the client id; the lookups read that map until Remove or Clear empties it.
 * The records and the seen nonces are static, so they are shared by the whole process and outlast
 * a single room unless cleared.
 */
#include "game/accounts/ServerAccounts.h"

#include <cstdlib>

#include "engine/system/ProcessState.h"
#include "game/accounts/JoinTicket.h"
#include "game/config/GameConfig.h"
#include "game/core/CommandLine.h"
#include "game/core/TextTrim.h"

namespace qm {

std::map<uint64_t, PlayerAccount> ServerAccounts::s_ByClient;
// Maps each used nonce to its ticket's expiry time, which tells Prune when the entry may go.
std::unordered_map<std::string, int64_t> ServerAccounts::s_SeenNonces;

namespace {

constexpr std::string_view k_SignInRequired = "Sign in required: this server only admits players with an account";
constexpr std::string_view k_TicketRejected = "Account ticket rejected: ";
constexpr std::string_view k_TicketUsed = "Account ticket already used";
constexpr std::string_view k_AlreadyInRoom = "This account is already in this room";
constexpr std::string_view k_InvalidLoadout = "Invalid loadout: ";
constexpr std::string_view k_SlotRules = "slot rules (shield only in the secondary slot, two different items)";

// Initialising this constant is what registers the hook; the value itself carries no information.
// Clear then runs on a process reset, so records and nonces do not carry over.
const bool k_ResetRegistered = [] {
    eng::RegisterProcessReset([] { ServerAccounts::Clear(); });
    return true;
}();

bool Contains(const std::vector<std::string>& list, std::string_view id) {
    for (const std::string& item : list) {
        if (item == id) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> ServerAccounts::ServerKey() {
    std::string key = CommandLine::Get("-serverKey", "");
    if (key.empty()) {
        const char* fromEnvironment = std::getenv("QUILLMARCH_SERVER_KEY");
        if (fromEnvironment) key = fromEnvironment;
    }
    // Trimming comes after the source is chosen, so an option of only blanks yields no key and
    // does not fall back to the environment.
    key = std::string(TrimSpace(key));
    if (key.empty()) return std::nullopt;
    return key;
}

// Any one of the three is enough: no key to check tickets with, the command-line flag, or a
// configuration that does not require tickets.
bool ServerAccounts::GuestsAllowed() {
    return !ServerKey() || CommandLine::Has("-allowGuests") || !GameConfig::Instance().net.requireTickets;
}

// Returns nothing when the client is admitted and the refusal text otherwise. The client's record
// is written only on admission, so a refusal leaves an earlier one in place.
std::optional<std::string> ServerAccounts::Admit(uint64_t clientId, std::string_view ticket, int64_t nowUnix) {
    const std::optional<std::string> key = ServerKey();
    if (ticket.empty()) {
        if (!GuestsAllowed()) return std::string(k_SignInRequired);
        s_ByClient[clientId] = Guest();
        return std::nullopt;
    }
    // A room without a key cannot tell a real ticket from a made-up one, so it trusts none.
    if (!key) {
        s_ByClient[clientId] = Guest();
        return std::nullopt;
    }

    TicketCheck check = JoinTicket::Verify(ticket, *key, nowUnix);
    if (!check.Ok()) return std::string(k_TicketRejected) + check.error;
    const TicketPayload& payload = *check.payload;

    // Verify has already refused tickets with exp below nowUnix, and Prune drops nonces by the
    // same comparison. A nonce that is forgotten therefore belongs to a ticket that can no longer
    // pass at this time.
    Prune(nowUnix);
    if (!payload.nonce.empty()) {
        if (s_SeenNonces.contains(payload.nonce)) return std::string(k_TicketUsed);
        // Remembered before the checks below, so a ticket they refuse is spent as well.
        s_SeenNonces[payload.nonce] = payload.exp;
    }
    // Guests are skipped, so several can share a room. A verified client's record blocks its
    // account until it is removed, even when the same client id asks again.
    for (const auto& entry : s_ByClient) {
        if (entry.second.verified && entry.second.accountId == payload.acc) return std::string(k_AlreadyInRoom);
    }
    std::string why;
    if (!LoadoutValid(payload, why)) return std::string(k_InvalidLoadout) + why;

    PlayerAccount account;
    account.accountId = payload.acc;
    account.displayName = payload.name.empty() ? std::string("Fighter") : payload.name;
    account.primary = payload.pri;
    account.secondary = payload.sec;
    account.owned = payload.owned;
    // Any text other than "female", including an empty one, becomes "male", so the record holds
    // one of two values.
    account.body = payload.body == "female" ? "female" : "male";
    account.verified = true;
    s_ByClient[clientId] = std::move(account);
    return std::nullopt;
}

std::optional<PlayerAccount> ServerAccounts::TryGet(uint64_t clientId) {
    const auto it = s_ByClient.find(clientId);
    if (it == s_ByClient.end()) return std::nullopt;
    return it->second;
}

// Admit lets an account in once at a time, so the first match is the only one.
std::optional<uint64_t> ServerAccounts::TryFindClient(std::string_view accountId) {
    for (const auto& entry : s_ByClient) {
        if (entry.second.verified && entry.second.accountId == accountId) return entry.first;
    }
    return std::nullopt;
}

void ServerAccounts::Remove(uint64_t clientId) { s_ByClient.erase(clientId); }

void ServerAccounts::Clear() {
    s_ByClient.clear();
    s_SeenNonces.clear();
}

// accountId stays empty and verified false, which keeps guests out of the account searches. The
// literal weapons serve when no catalog is configured.
PlayerAccount ServerAccounts::Guest() {
    PlayerAccount guest;
    guest.displayName = "Guest";
    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    guest.primary = catalog ? catalog->starterPrimary : "sword";
    guest.secondary = catalog ? catalog->starterSecondary : "shield";
    return guest;
}

void ServerAccounts::Prune(int64_t now) {
    // Below the threshold expired nonces simply stay, which costs some memory but spares a pass
    // over the map at each admission.
    if (s_SeenNonces.size() < k_PruneThreshold) return;
    std::erase_if(s_SeenNonces, [now](const auto& entry) { return entry.second < now; });
}

// Ownership is checked first, from the ticket alone; the catalog then has to know the weapons and
// allow the pair. An empty secondary is permitted up to the slot rules. On false, `why` holds the
// reason that Admit appends to its refusal.
bool ServerAccounts::LoadoutValid(const TicketPayload& payload, std::string& why) {
    why.clear();
    if (payload.pri.empty()) {
        why = "no primary weapon";
        return false;
    }
    if (!Contains(payload.owned, payload.pri)) {
        why = payload.pri + " not owned";
        return false;
    }
    const bool hasSecondary = !payload.sec.empty();
    if (hasSecondary && !Contains(payload.owned, payload.sec)) {
        why = payload.sec + " not owned";
        return false;
    }
    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    // Without a catalog the kinds are unknown, so ownership is all that can be checked.
    if (!catalog) return true;
    CatalogEntry primary;
    if (!catalog->TryGet(payload.pri, primary)) {
        why = "unknown weapon " + payload.pri;
        return false;
    }
    CatalogEntry secondary;
    if (hasSecondary && !catalog->TryGet(payload.sec, secondary)) {
        why = "unknown weapon " + payload.sec;
        return false;
    }
    // With no secondary, secondary.kind was never filled in from the catalog; hasSecondary tells
    // the rule so.
    if (!WeaponCatalog::LoadoutAllowed(payload.pri, primary.kind, payload.sec, secondary.kind, hasSecondary)) {
        why = std::string(k_SlotRules);
        return false;
    }
    return true;
}

}  // namespace qm
