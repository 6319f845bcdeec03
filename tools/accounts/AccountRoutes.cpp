/*
 * Serves the account service's HTTP API: it turns JSON requests into calls on an AccountStore and
 * the results back into JSON answers. Client routes first resolve a bearer token to a profile,
 * while server routes first check an HMAC over the raw request; sign-in needs neither, as it hands
 * out the token. After that gate a handler reads its fields through a request-body reader, checks
 * that reader once, validates or clips the values and only then touches the store. A failure ends
 * the handler with one JSON error record and a status. Handlers keep no state between requests
 * beyond the store reference and the settings, and the registration function binds them to their
 * paths and keeps them alive.
 */
#include "AccountRoutes.h"

#include <fmt/format.h>
#include <httplib.h>

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "AccountStore.h"
#include "Catalog.h"
#include "Ticket.h"
#include "engine/net/Crypto.h"

namespace qm::accounts {

namespace {

using Json = nlohmann::ordered_json;
using httplib::Request;
using httplib::Response;

constexpr int64_t k_SignatureWindow = 300;  // s; a signed post older or newer than this is refused
// Counted in characters, not bytes, so a name of 24 four-byte characters takes 96 bytes and still
// passes.
constexpr size_t k_MaxNameCharacters = 24;
constexpr size_t k_MaxDeviceIdBytes = 128;
constexpr size_t k_MinSecretBytes = 32;  // a device secret is 32 random bytes in hexadecimal or more
constexpr size_t k_MaxSecretBytes = 256;
constexpr size_t k_MaxShortTextBytes = 64;     // platform, client version, kinds, categories
constexpr size_t k_MaxStoredTextBytes = 1000;  // details and notes; the rooms clip theirs to 300 characters
constexpr int k_MaxTurnAngle = 180;            // degrees

// ---- JSON in and out -------------------------------------------------------------------------

std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The status and body are set together, and the body is never empty. The error handler installed
// at registration depends on that to tell an answer written here from a bare failure.
void Answer(Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(Dump(body), "application/json");
}

// Returns void, so a handler can write "return Refuse(...)" to answer and leave in one statement.
void Refuse(Response& res, int status, std::string_view error) { Answer(res, status, Json{{"error", error}}); }

// A request body read as a JSON object; members are then taken by name, a missing (or null)
// member keeping the field's default, a member of the wrong type failing the whole body.
class Body {
public:
    // Exceptions are turned off in the parse, so malformed text gives a discarded value instead of
    // a throw. An array or a bare number parses but still leaves the body not Ok, since members
    // are looked up by name.
    explicit Body(const std::string& text) {
        m_Json = Json::parse(text, nullptr, false);
        m_Ok = !m_Json.is_discarded() && m_Json.is_object();
    }
    // Ask this after the last member has been read, because each read can turn it false. Values
    // read before that check may be mere fallbacks and must not reach the store.
    bool Ok() const { return m_Ok; }

    std::string Text(const char* name, std::string fallback = {}) {
        const Json* member = Find(name);
        if (!member) return fallback;
        if (!member->is_string()) {
            m_Ok = false;
            return fallback;
        }
        return member->get<std::string>();
    }
    // Only whole JSON numbers count: 3 is taken, while 3.0 and "3" fail the body.
    int64_t Int(const char* name, int64_t fallback = 0) {
        const Json* member = Find(name);
        if (!member) return fallback;
        if (!member->is_number_integer()) {
            m_Ok = false;
            return fallback;
        }
        return member->get<int64_t>();
    }
    bool Flag(const char* name, bool fallback = false) {
        const Json* member = Find(name);
        if (!member) return fallback;
        if (!member->is_boolean()) {
            m_Ok = false;
            return fallback;
        }
        return member->get<bool>();
    }

private:
    const Json* Find(const char* name) const {
        // Once the body has failed, later reads find nothing and return their fallbacks, so
        // handlers can read their fields in a row without checking between them.
        if (!m_Ok) return nullptr;
        const auto it = m_Json.find(name);
        // The pointer leads into m_Json, so it is good only while this object lives; the readers
        // copy the value out before they return.
        return it == m_Json.end() || it->is_null() ? nullptr : &*it;
    }

    Json m_Json;
    bool m_Ok = false;
};

// The JSON type keeps insertion order, so the members appear in the answer in the order assigned
// here. Sign-in and the profile answers share this one shape, so a change here reaches them all.
Json ProfileJson(const Profile& p) {
    Json json;
    json["accountId"] = p.accountId;
    json["displayName"] = p.displayName;
    json["coins"] = p.coins;
    json["owned"] = p.owned;
    json["primary"] = p.primary;
    json["secondary"] = p.secondary;
    json["onboarded"] = p.onboarded;
    json["turnStyle"] = p.turnStyle;
    json["body"] = p.body;
    json["kills"] = p.kills;
    json["deaths"] = p.deaths;
    json["beta"] = p.beta;
    json["banned"] = p.banned;
    json["banReason"] = p.banReason;
    json["banUntil"] = p.banUntil;
    json["banPermanent"] = p.banPermanent;
    return json;
}

Json ProfileAnswer(const Profile& p, std::string_view message) {
    Json json;
    json["profile"] = ProfileJson(p);
    json["message"] = message;
    return json;
}

// ---- checks of the values sent ---------------------------------------------------------------

// Cut to at most `maxBytes` without splitting a character.
std::string ClipUtf8(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte cut off. While it is a continuation byte (10xxxxxx) the cut lies
    // inside a character, so it moves back. With a limit of 64 and a two-byte character at bytes
    // 63 and 64, end goes from 64 to 63 and the whole character is dropped, leaving 63 bytes.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    text.resize(end);
    return text;
}

// Text of blanks alone gives an empty string, which lets Onboard refuse it as an empty name. For "
// Ann " first is 2 and last is 4, so three characters are kept.
std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool HasControlCharacters(std::string_view text) {
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative, fall
        // below 0x20 and make every non-ASCII name look like control text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return true;
    }
    return false;
}

// Counts the bytes that start a UTF-8 character by skipping continuation bytes. These are code
// points, so a letter followed by a separate combining accent counts as two.
size_t CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
    return count;
}

// Only ASCII letters, digits, "-" and "_" pass, which makes the byte limit a character limit too.
bool ValidDeviceId(std::string_view id) {
    if (id.empty() || id.size() > k_MaxDeviceIdBytes) return false;
    for (const char c : id) {
        const bool allowed =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// "snap" alone, or "snap" and a whole angle in degrees.
bool ValidTurnStyle(std::string_view style) {
    constexpr std::string_view k_Snap = "snap";
    if (style.substr(0, k_Snap.size()) != k_Snap) return false;
    const std::string_view angle = style.substr(k_Snap.size());
    // Handled before the parse, because from_chars reports an error for an empty range and plain
    // "snap" would be refused.
    if (angle.empty()) return true;
    int degrees = 0;
    const auto [end, error] = std::from_chars(angle.data(), angle.data() + angle.size(), degrees);
    // The end check refuses trailing text. "snap45" passes; "snap45x" stops early, "snap+45" does
    // not parse, and "snap0", "snap-30" and "snap181" parse but fall outside 1 to 180.
    return error == std::errc() && end == angle.data() + angle.size() && degrees >= 1 && degrees <= k_MaxTurnAngle;
}

bool ValidBody(std::string_view body) { return body == "male" || body == "female"; }

// Why a loadout may not be equipped, or nothing when it may.
std::optional<std::string> LoadoutProblem(const Profile& p, const std::string& primary, const std::string& secondary) {
    // The primary slot is required, while an empty secondary means that slot stays empty and skips
    // its checks. Both ids are looked up before ownership is tested, so an id outside the catalog
    // is reported as unknown and not as unowned. The text can contain ids as the client sent them,
    // so the caller clips it.
    if (primary.empty()) return std::string("no primary weapon");
    const CatalogItem* first = FindCatalogItem(primary);
    if (!first) return "unknown weapon " + primary;
    const CatalogItem* second = secondary.empty() ? nullptr : FindCatalogItem(secondary);
    if (!secondary.empty() && !second) return "unknown weapon " + secondary;
    if (!p.Owns(primary)) return primary + " not owned";
    if (!secondary.empty() && !p.Owns(secondary)) return secondary + " not owned";
    // Reached only with a known, owned primary. A shield is refused there but passes as secondary,
    // and the same id in both slots is refused even though it is owned.
    if (first->shield || primary == secondary) {
        return std::string("slot rules (shield only in the secondary slot, two different items)");
    }
    return std::nullopt;
}

// Request paths come from anyone; the log gets them without line breaks or other controls.
std::string LoggablePath(std::string_view path) {
    constexpr size_t k_MaxLoggedPath = 96;
    std::string text(path.substr(0, k_MaxLoggedPath));
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) c = '?';
    }
    return text;
}

// ---- the routes -----------------------------------------------------------------------------

class Routes {
public:
    // The store is held by reference and must outlive the server that calls these handlers. The
    // HTTP library runs requests on several threads, so handlers may overlap; they only read the
    // members here, and calls to the store and the clock can come at the same time.
    Routes(AccountStore& store, RouteSettings settings) : m_Store(store), m_Settings(std::move(settings)) {}

    // The clock must count in seconds, because SignedByRoom compares it with the sender's stamp
    // and a window given in seconds.
    int64_t Now() const { return m_Settings.clock(); }

    // The signed-in account of a client request, or a 401 already written.
    std::optional<Profile> Authorise(const Request& req, Response& res) {
        constexpr std::string_view k_Bearer = "Bearer ";
        const std::string header = req.get_header_value("Authorization");
        // The scheme is matched with its exact case and trailing space, and a header of just those
        // seven characters is refused because no token follows.
        if (header.size() <= k_Bearer.size() || std::string_view(header).substr(0, k_Bearer.size()) != k_Bearer) {
            Refuse(res, 401, "sign in first");
            return std::nullopt;
        }
        const int64_t now = Now();
        const std::optional<std::string> account = m_Store.AccountOfToken(header.substr(k_Bearer.size()), now);
        if (!account) {
            Refuse(res, 401, "sign-in expired");
            return std::nullopt;
        }
        // The profile is a snapshot from before the handler's own change. Handlers use its account
        // id for writes and load it again for the answer. Bans are not tested here, so a handler
        // that must keep banned accounts out has to look at the banned field itself.
        std::optional<Profile> profile = m_Store.Load(*account, now);
        if (!profile) Refuse(res, 401, "sign-in expired");
        return profile;
    }

    // A server post carries the time it was made and the MAC of that time, ".", and the body.
    bool SignedByRoom(const Request& req, Response& res) {
        // With no key there is nothing to check a signature against, so server posts are turned
        // away with 503, which marks a setup problem and not a bad request.
        if (m_Settings.serverKey.empty()) {
            Refuse(res, 503, "the account service has no server key");
            return false;
        }
        const std::string stamp = req.get_header_value("X-QM-Timestamp");
        const std::string signature = req.get_header_value("X-QM-Signature");
        if (stamp.empty() || signature.empty()) {
            Refuse(res, 401, "missing signature");
            return false;
        }
        int64_t sent = 0;
        const auto [end, error] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), sent);
        // The whole header has to be one number: "1000s" or a leading space is refused.
        if (error != std::errc() || end != stamp.data() + stamp.size()) {
            Refuse(res, 401, "bad timestamp");
            return false;
        }
        const int64_t now = Now();
        // Both ends are included: with now at 1000, stamps 700 to 1300 pass. The window is applied
        // to now and not to the parsed number, so an extreme stamp cannot overflow the arithmetic.
        if (sent < now - k_SignatureWindow || sent > now + k_SignatureWindow) {
            Refuse(res, 401, "timestamp out of range");
            return false;
        }
        // The MAC covers the stamp text as received and the raw body bytes, not the parsed number
        // or re-written JSON; a sender has to sign exactly what it sends. The stamp is part of the
        // signed text, so it cannot be changed without a new signature.
        const std::string expected = eng::Hex(eng::HmacSha256(m_Settings.serverKey, stamp + "." + req.body));
        // The comparison is between hexadecimal texts, so the sender must write its signature in
        // the same form as eng::Hex.
        if (!eng::FixedTimeEquals(expected, signature)) {
            Refuse(res, 401, "bad signature");
            return false;
        }
        return true;
    }

    // The one client route without a token. Platform and version are only clipped, while a bad id
    // or secret is refused, since shortening either would change which credentials are being
    // presented.
    void DeviceSignIn(const Request& req, Response& res) {
        Body body(req.body);
        const std::string deviceId = body.Text("deviceId");
        const std::string secret = body.Text("secret");
        const std::string platform = ClipUtf8(body.Text("platform"), k_MaxShortTextBytes);
        const std::string version = ClipUtf8(body.Text("clientVersion"), k_MaxShortTextBytes);
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        if (!ValidDeviceId(deviceId)) return Refuse(res, 400, "bad device id");
        if (secret.size() < k_MinSecretBytes || secret.size() > k_MaxSecretBytes) {
            return Refuse(res, 400, "bad device secret");
        }
        const SignInResult result = m_Store.SignIn(deviceId, secret, platform, version, Now());
        if (result.outcome == SignInOutcome::WrongSecret) return Refuse(res, 401, "device secret does not match");
        if (result.outcome != SignInOutcome::SignedIn) return Refuse(res, 500, "storage failure");
        Json answer;
        answer["token"] = result.token;
        // Seconds, 86400 in all. The figure is fixed here and not taken from the store's result,
        // so it has to be kept in step with the token lifetime the store applies.
        answer["expiresIn"] = 24 * 3600;
        answer["profile"] = ProfileJson(result.profile);
        Answer(res, 200, answer);
    }

    void Catalog(const Request& req, Response& res) {
        // The profile is not used; the call only limits the list to signed-in clients.
        if (!Authorise(req, res)) return;
        Json weapons = Json::array();
        for (const CatalogItem& item : k_Catalog) {
            Json entry;
            entry["id"] = item.id;
            entry["name"] = item.name;
            entry["price"] = item.price;
            entry["starter"] = item.starter;
            entry["slot"] = item.slot;
            weapons.push_back(std::move(entry));
        }
        Json answer;
        answer["weapons"] = std::move(weapons);
        answer["killReward"] = k_KillReward;
        Answer(res, 200, answer);
    }

    void GetProfile(const Request& req, Response& res) {
        if (const std::optional<Profile> profile = Authorise(req, res)) Answer(res, 200, ProfileAnswer(*profile, ""));
    }

    // Answers with the account as it now stands.
    void AnswerProfile(Response& res, const std::string& accountId, std::string_view message) {
        // Loaded again after the write, so that coins, owned items and slots show the change just
        // made. A failed load gives a 500 although the change itself was already accepted by the
        // store.
        const std::optional<Profile> profile = m_Store.Load(accountId, Now());
        if (!profile) return Refuse(res, 500, "storage failure");
        Answer(res, 200, ProfileAnswer(*profile, message));
    }

    void Onboard(const Request& req, Response& res) {
        const std::optional<Profile> profile = Authorise(req, res);
        if (!profile) return;
        Body body(req.body);
        const std::string name = Trim(body.Text("displayName"));
        // A client that leaves out turnStyle or body gets these defaults, whereas a wrong type
        // fails the body and an unknown value is refused below.
        const std::string turnStyle = body.Text("turnStyle", "snap");
        const std::string bodyType = body.Text("body", "male");
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        // The name is already trimmed, so outer blanks do not count towards the limit. A tab or
        // line break inside it is refused with the same message as a wrong length.
        if (name.empty() || CharacterCount(name) > k_MaxNameCharacters || HasControlCharacters(name)) {
            return Refuse(res, 400, fmt::format("the name must be 1 to {} characters", k_MaxNameCharacters));
        }
        if (!ValidTurnStyle(turnStyle)) return Refuse(res, 400, "turn style must be snap and an angle in degrees");
        if (!ValidBody(bodyType)) return Refuse(res, 400, "body must be male or female");
        if (!m_Store.Onboard(profile->accountId, name, turnStyle, bodyType)) {
            return Refuse(res, 500, "storage failure");
        }
        AnswerProfile(res, profile->accountId, "Profile saved");
    }

    void SetBody(const Request& req, Response& res) {
        const std::optional<Profile> profile = Authorise(req, res);
        if (!profile) return;
        Body body(req.body);
        // Unlike in Onboard there is no default: a missing member reads as empty text, which
        // ValidBody refuses.
        const std::string bodyType = body.Text("body");
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        if (!ValidBody(bodyType)) return Refuse(res, 400, "body must be male or female");
        if (!m_Store.SetBody(profile->accountId, bodyType)) return Refuse(res, 500, "storage failure");
        AnswerProfile(res, profile->accountId, "Body saved");
    }

    void Buy(const Request& req, Response& res) {
        const std::optional<Profile> profile = Authorise(req, res);
        if (!profile) return;
        Body body(req.body);
        const std::string weaponId = body.Text("weaponId");
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        // The client sends only an id; the price and the coin balance in the messages come from
        // the store's result.
        const BuyResult result = m_Store.Buy(profile->accountId, weaponId);
        // Null for an id outside the catalog. The cases that print item->name rely on the store
        // answering UnknownItem for every such id, so the store and this lookup must use the same
        // catalog.
        const CatalogItem* item = FindCatalogItem(weaponId);
        switch (result.outcome) {
            case BuyOutcome::Bought:
                return AnswerProfile(res, profile->accountId,
                                     fmt::format("Bought the {} for {} coins", item->name, result.price));
            case BuyOutcome::UnknownItem:
                return Refuse(res, 404, "unknown item " + ClipUtf8(weaponId, 64));
            case BuyOutcome::AlreadyOwned:
                return Refuse(res, 409, fmt::format("you already own the {}", item->name));
            case BuyOutcome::NotEnoughCoins:
                return Refuse(res, 402,
                              fmt::format("not enough coins: the {} costs {}, you have {}", item->name, result.price,
                                          result.coins));
            case BuyOutcome::Failed:
                // Leaves the switch for the 500 below, the one outcome that does not return from
                // its own case.
                break;
        }
        Refuse(res, 500, "storage failure");
    }

    void Loadout(const Request& req, Response& res) {
        const std::optional<Profile> profile = Authorise(req, res);
        if (!profile) return;
        Body body(req.body);
        const std::string primary = body.Text("primary");
        const std::string secondary = body.Text("secondary");
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        // Ownership is judged on the profile loaded at the start of this request.
        if (const std::optional<std::string> problem = LoadoutProblem(*profile, primary, secondary)) {
            return Refuse(res, 400, ClipUtf8(*problem, k_MaxStoredTextBytes));
        }
        if (!m_Store.SetLoadout(profile->accountId, primary, secondary)) return Refuse(res, 500, "storage failure");
        AnswerProfile(res, profile->accountId, "Loadout saved");
    }

    void MatchTicket(const Request& req, Response& res) {
        const std::optional<Profile> profile = Authorise(req, res);
        if (!profile) return;
        if (m_Settings.serverKey.empty()) return Refuse(res, 503, "the account service has no server key");
        // Authorise lets a banned account through, so this test is what denies it a ticket.
        if (profile->banned) return Refuse(res, 403, "This account is banned from rooms");
        // Tickets are made with the same key that checks server posts, so replacing the key
        // affects both.
        const std::optional<MintedTicket> minted = MintTicket(*profile, m_Settings.serverKey, Now());
        if (!minted) return Refuse(res, 500, "no ticket could be made");
        Json answer;
        answer["ticket"] = minted->ticket;
        answer["expiresAt"] = minted->expiresAt;
        Answer(res, 200, answer);
    }

    void Kill(const Request& req, Response& res) {
        if (!SignedByRoom(req, res)) return;
        Body body(req.body);
        KillRecord kill;
        kill.killId = body.Text("killId");
        kill.killer = body.Text("killer");
        kill.victim = body.Text("victim");
        kill.shard = static_cast<int32_t>(body.Int("shard"));
        kill.weapon = ClipUtf8(body.Text("weapon"), k_MaxShortTextBytes);
        kill.wound = ClipUtf8(body.Text("wound"), k_MaxStoredTextBytes);
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        // An oversized id is refused and not clipped like the texts above: two long ids sharing
        // their first 1000 bytes would otherwise become the same id.
        if (kill.killId.empty() || kill.killId.size() > k_MaxStoredTextBytes) return Refuse(res, 400, "bad kill id");
        const KillResult result = m_Store.RecordKill(kill, Now());
        // Stored and granted are separate results. A kill that was stored without a reward still
        // answers 200, with granted false and the store's reason.
        if (!result.stored) return Refuse(res, 500, "storage failure");
        Json answer;
        answer["granted"] = result.granted;
        answer["coins"] = result.coins;
        answer["amount"] = result.amount;
        answer["reason"] = result.reason;
        Answer(res, 200, answer);
    }

    void Violation(const Request& req, Response& res) {
        if (!SignedByRoom(req, res)) return;
        Body body(req.body);
        ViolationRecord violation;
        violation.account = body.Text("account");
        violation.shard = static_cast<int32_t>(body.Int("shard"));
        violation.kind = ClipUtf8(body.Text("kind"), k_MaxShortTextBytes);
        violation.detail = ClipUtf8(body.Text("detail"), k_MaxStoredTextBytes);
        // Kept in 64 bits until the range check has passed. Narrowed first, 4294967297 would turn
        // into 1 and slip through.
        const int64_t points = body.Int("points");
        violation.kicked = body.Flag("kicked");
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        constexpr int64_t k_MaxPointsPerPost = 100;  // far above any verdict's weight
        if (points < 0 || points > k_MaxPointsPerPost) return Refuse(res, 400, "points out of range");
        violation.points = static_cast<int32_t>(points);
        const ViolationResult result = m_Store.RecordViolation(violation, Now());
        if (!result.stored) return Refuse(res, 500, "storage failure");
        // Storage failure is tested first, so a 404 means the store worked but does not know the
        // account.
        if (!result.knownAccount) return Refuse(res, 404, "unknown account");
        Json answer;
        answer["recorded"] = true;
        answer["points24h"] = result.points24h;
        answer["banned"] = result.banned;
        answer["banUntil"] = result.banUntil;
        Answer(res, 200, answer);
    }

    void Report(const Request& req, Response& res) {
        if (!SignedByRoom(req, res)) return;
        Body body(req.body);
        const std::string reporter = body.Text("reporter");
        const std::string target = body.Text("target");
        const auto shard = static_cast<int32_t>(body.Int("shard"));
        const std::string reason = ClipUtf8(body.Text("reason"), k_MaxShortTextBytes);
        const std::string detail = ClipUtf8(body.Text("detail"), k_MaxStoredTextBytes);
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        bool known = false;
        // The last argument is filled in by the store. An unknown account is not an error here,
        // unlike in Violation: the answer is a 200 with accepted false and a reason.
        if (!m_Store.RecordReport(reporter, target, shard, reason, detail, Now(), known)) {
            return Refuse(res, 500, "storage failure");
        }
        Json answer;
        answer["accepted"] = known;
        answer["reason"] = known ? "" : "unknown account";
        Answer(res, 200, answer);
    }

    void Event(const Request& req, Response& res) {
        if (!SignedByRoom(req, res)) return;
        Body body(req.body);
        const std::string category = ClipUtf8(body.Text("category", "mod"), k_MaxShortTextBytes);
        const std::string kind = ClipUtf8(body.Text("kind"), k_MaxShortTextBytes);
        const std::string account = ClipUtf8(body.Text("account"), k_MaxShortTextBytes);
        const auto shard = static_cast<int32_t>(body.Int("shard"));
        // The default of -1 keeps a post without a player count apart from one that reports 0
        // players.
        const auto players = static_cast<int32_t>(body.Int("players", -1));
        const std::string text = ClipUtf8(body.Text("text"), k_MaxStoredTextBytes);
        if (!body.Ok()) return Refuse(res, 400, "bad request body");
        if (!m_Store.RecordEvent(category, kind, account, shard, players, text, Now())) {
            return Refuse(res, 500, "storage failure");
        }
        Answer(res, 200, Json{{"recorded", true}});
    }

private:
    AccountStore& m_Store;
    RouteSettings m_Settings;
};

}  // namespace

void RegisterAccountRoutes(httplib::Server& server, AccountStore& store, RouteSettings settings) {
    // The lambdas stored in the server each hold a copy of this shared pointer, so the Routes
    // object lives as long as the handlers do, well after this function returns.
    auto routes = std::make_shared<Routes>(store, std::move(settings));
    // Turns a member function into the plain callable the server expects, so a new route needs
    // only a handler with this signature and one line below.
    auto bind = [routes](void (Routes::*handler)(const Request&, Response&)) {
        return [routes, handler](const Request& req, Response& res) { ((*routes).*handler)(req, res); };
    };
    server.Post("/v1/auth/device", bind(&Routes::DeviceSignIn));
    server.Get("/v1/catalog", bind(&Routes::Catalog));
    server.Get("/v1/profile", bind(&Routes::GetProfile));
    server.Post("/v1/profile/onboard", bind(&Routes::Onboard));
    server.Post("/v1/profile/body", bind(&Routes::SetBody));
    server.Post("/v1/shop/buy", bind(&Routes::Buy));
    server.Post("/v1/loadout", bind(&Routes::Loadout));
    server.Post("/v1/match/ticket", bind(&Routes::MatchTicket));
    server.Post("/v1/server/kill", bind(&Routes::Kill));
    server.Post("/v1/server/violation", bind(&Routes::Violation));
    server.Post("/v1/server/report", bind(&Routes::Report));
    server.Post("/v1/server/event", bind(&Routes::Event));

    // Every failure answers with an error record, also those that never reached a route.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        // The library also calls this for error statuses set by the routes. Those already carry a
        // JSON body from Refuse, which must stay, so only empty answers are filled in.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Refuse(res, res.status, res.status == 404 ? "no such path" : fmt::format("HTTP {}", res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    // The exception's own text is not passed on; the client sees just a general error in the usual
    // record form.
    server.set_exception_handler(
        [](const Request&, Response& res, std::exception_ptr) { Refuse(res, 500, "internal error"); });
}

// The library has already decoded the path, so an encoded "%0A" arrives as a real line break; both
// texts pass through LoggablePath to keep one request on one log line. The path holds no query
// string, so none is logged.
std::string LoggedRequest(const httplib::Request& req, const httplib::Response& res) {
    return fmt::format("[Quillmarch] Account service {} {} -> {}", LoggablePath(req.method), LoggablePath(req.path),
                       res.status);
}

}  // namespace qm::accounts
