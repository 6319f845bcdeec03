#pragma once
// The records the account service and the program exchange as JSON. Each record lists its fields
// once, in the order they are written, under the member names the service uses. Reading matches
// members by exact name, ignores members a record lacks and keeps the default of a field whose
// member is missing; a text that is not a JSON object of the right shape reads as no record.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// ---- written by the client ----

struct AuthRequest {
    std::string deviceId;
    std::string secret;
    std::string platform;
    std::string clientVersion;

    template <class V>
    void Visit(V& v) {
        v("deviceId", deviceId);
        v("secret", secret);
        v("platform", platform);
        v("clientVersion", clientVersion);
    }
};

struct OnboardRequest {
    std::string displayName;
    std::string turnStyle;
    std::string body;

    template <class V>
    void Visit(V& v) {
        v("displayName", displayName);
        v("turnStyle", turnStyle);
        v("body", body);
    }
};

struct BodyRequest {
    std::string body;

    template <class V>
    void Visit(V& v) {
        v("body", body);
    }
};

struct BuyRequest {
    std::string weaponId;

    template <class V>
    void Visit(V& v) {
        v("weaponId", weaponId);
    }
};

struct LoadoutRequest {
    std::string primary;
    std::string secondary;  // empty: nothing in the second hand

    template <class V>
    void Visit(V& v) {
        v("primary", primary);
        v("secondary", secondary);
    }
};

// ---- read by the client ----

// The failure text that comes with any answer outside 200 to 299.
struct ErrorDto {
    std::string error;

    template <class V>
    void Visit(V& v) {
        v("error", error);
    }
};

// The signed-in account as the service reports it.
struct ProfileDto {
    std::string accountId;
    std::string displayName;
    int32_t coins = 0;
    std::vector<std::string> owned;  // weapon ids
    std::string primary;
    std::string secondary;
    bool onboarded = false;          // the first-run setup is done
    std::string turnStyle = "snap";  // "snap" and the snap-turn angle in whole degrees
    std::string body = "male";       // "male" or "female"
    int32_t kills = 0;
    int32_t deaths = 0;
    bool beta = false;  // a playtest mark; nothing here depends on it
    bool banned = false;
    std::string banReason;
    int64_t banUntil = 0;  // Unix s; 0 or less: no end given
    bool banPermanent = false;

    template <class V>
    void Visit(V& v) {
        v("accountId", accountId);
        v("displayName", displayName);
        v("coins", coins);
        v("owned", owned);
        v("primary", primary);
        v("secondary", secondary);
        v("onboarded", onboarded);
        v("turnStyle", turnStyle);
        v("body", body);
        v("kills", kills);
        v("deaths", deaths);
        v("beta", beta);
        v("banned", banned);
        v("banReason", banReason);
        v("banUntil", banUntil);
        v("banPermanent", banPermanent);
    }
};

struct AuthResponse {
    std::string token;
    int32_t expiresIn = 0;  // s; the program signs in again on a 401 instead
    std::optional<ProfileDto> profile;

    template <class V>
    void Visit(V& v) {
        v("token", token);
        v("expiresIn", expiresIn);
        v("profile", profile);
    }
};

struct ProfileResponse {
    std::optional<ProfileDto> profile;
    std::string message;  // shown to the player when not empty

    template <class V>
    void Visit(V& v) {
        v("profile", profile);
        v("message", message);
    }
};

struct TicketResponse {
    std::string ticket;     // the join ticket a room's server checks
    int64_t expiresAt = 0;  // Unix s; the ticket itself carries its expiry

    template <class V>
    void Visit(V& v) {
        v("ticket", ticket);
        v("expiresAt", expiresAt);
    }
};

// One weapon of the shop. Only the id and the price are used: names come from the game's own
// weapon catalog.
struct CatalogItemDto {
    std::string id;
    std::string name;
    int32_t price = 0;  // coins
    bool starter = false;
    std::string slot;

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("name", name);
        v("price", price);
        v("starter", starter);
        v("slot", slot);
    }
};

struct CatalogResponse {
    std::vector<CatalogItemDto> weapons;
    int32_t killReward = 0;  // coins per kill

    template <class V>
    void Visit(V& v) {
        v("weapons", weapons);
        v("killReward", killReward);
    }
};

// ---- posted by a room's server, signed with its key ----

struct KillRequest {
    std::string killId;
    std::string killer;  // account id
    std::string victim;  // account id
    int32_t shard = 0;
    std::string weapon;  // the killing item's kind name
    std::string wound;   // the cause-of-death phrase

    template <class V>
    void Visit(V& v) {
        v("killId", killId);
        v("killer", killer);
        v("victim", victim);
        v("shard", shard);
        v("weapon", weapon);
        v("wound", wound);
    }
};

struct ViolationRequest {
    std::string account;
    int32_t shard = 0;
    std::string kind;    // the cheat kind's name
    std::string detail;  // at most 300 characters
    int32_t points = 0;
    bool kicked = false;

    template <class V>
    void Visit(V& v) {
        v("account", account);
        v("shard", shard);
        v("kind", kind);
        v("detail", detail);
        v("points", points);
        v("kicked", kicked);
    }
};

struct ReportRequest {
    std::string reporter;  // account id
    std::string target;    // account id
    int32_t shard = 0;
    std::string reason;
    std::string detail;  // at most 300 characters

    template <class V>
    void Visit(V& v) {
        v("reporter", reporter);
        v("target", target);
        v("shard", shard);
        v("reason", reason);
        v("detail", detail);
    }
};

struct ServerEventRequest {
    std::string category = "mod";
    std::string kind;
    std::string account;
    int32_t shard = 0;
    int32_t players = -1;  // -1: not told
    std::string text;      // at most 300 characters

    template <class V>
    void Visit(V& v) {
        v("category", category);
        v("kind", kind);
        v("account", account);
        v("shard", shard);
        v("players", players);
        v("text", text);
    }
};

// ---- read by a room's server ----

struct KillResponse {
    bool granted = false;
    int32_t coins = 0;   // the killer's new balance
    int32_t amount = 0;  // coins granted
    std::string reason;  // why nothing was granted

    template <class V>
    void Visit(V& v) {
        v("granted", granted);
        v("coins", coins);
        v("amount", amount);
        v("reason", reason);
    }
};

struct ViolationResponse {
    bool recorded = false;
    int32_t points24h = 0;  // the account's violation points over the last 24 h
    bool banned = false;    // the account is banned now
    int64_t banUntil = 0;   // Unix s

    template <class V>
    void Visit(V& v) {
        v("recorded", recorded);
        v("points24h", points24h);
        v("banned", banned);
        v("banUntil", banUntil);
    }
};

struct ReportResponse {
    bool accepted = false;
    std::string reason;

    template <class V>
    void Visit(V& v) {
        v("accepted", accepted);
        v("reason", reason);
    }
};

// ---- the payload of a join ticket ----

struct TicketPayload {
    int32_t v = 1;  // layout version; only 1 is accepted
    std::string acc;
    std::string name;
    std::string pri;
    std::string sec;
    std::vector<std::string> owned;
    std::string body = "male";
    bool beta = false;
    int64_t exp = 0;  // Unix s
    std::string nonce;

    template <class V>
    void Visit(V& visitor) {
        visitor("v", v);
        visitor("acc", acc);
        visitor("name", name);
        visitor("pri", pri);
        visitor("sec", sec);
        visitor("owned", owned);
        visitor("body", body);
        visitor("beta", beta);
        visitor("exp", exp);
        visitor("nonce", nonce);
    }
};

// Every field, in order, as one JSON object; texts that are not valid UTF-8 have the bad bytes
// replaced rather than failing the whole record. Defined for each record above.
template <class T>
std::string RecordToJson(const T& record);

// A record read from a JSON text; none when the text is empty, not JSON, not an object, or has a
// member of the wrong type (an integer out of its field's range counts as one). A null member
// counts as missing. Defined for each record above.
template <class T>
std::optional<T> RecordFromJson(std::string_view json);

}  // namespace qm
