// The account service as its clients and rooms meet it: the real program over HTTPS with its pin.

#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/net/Crypto.h"
#include "support/AccountServiceProcess.h"
#include "support/RunRequest.h"

namespace eng {
namespace {

using Json = nlohmann::ordered_json;  // members in the order the service wrote them
using test::AccountServiceProcess;
using test::TemporaryFolder;

// Runs the real account service as a separate process and checks its answers over HTTPS and the
// state it keeps. The fixture starts a service on its own folder for each test. A test signs
// devices in with SignIn, uses the client routes through Call with the bearer token, and posts as
// a room through Signed with an HMAC of the shared key. Both ways pin the certificate and end in
// Read, which turns the response into an Answer. A restart within a test uses the same folder,
// which shows what the service stored.
constexpr double k_StartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr const char* k_Key = "room-key-for-tests";

// Until Read fills it, status is 0 and json is null. error() asks is_object first because value()
// throws on anything else, such as the discarded value of a body that is not JSON.
struct Answer {
    int64_t status = 0;
    Json json;
    std::string error() const { return json.is_object() ? json.value("error", "") : ""; }
};

int64_t UnixNow() { return static_cast<int64_t>(std::time(nullptr)); }

class AccountServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartService(k_Key)); }

    // Tests also call this to start the service again. The folder stays the same, so the new
    // process finds the old one's data. Stop the old process first: the new object is made before
    // the assignment destroys the old one.
    bool StartService(const std::string& key) {
        m_Service = std::make_unique<AccountServiceProcess>(QM_ACCOUNTS_PROGRAM, m_Folder.Path(), key);
        return m_Service->Start(k_StartTimeout);
    }

    // Sends a client's request. Without a token there is no Authorization header, which is how the
    // tests reach the "sign in first" answers.
    Answer Call(const std::string& method, const std::string& path, const std::string& body = {},
                const std::string& token = {}) {
        HttpsRequestOptions options;
        options.method = method;
        options.url = m_Service->BaseUrl() + path;
        options.pinSha256 = m_Service->Pin();
        options.body = body;
        if (method != "GET") options.headers.emplace_back("Content-Type", "application/json");
        if (!token.empty()) options.headers.emplace_back("Authorization", "Bearer " + token);
        return Read(test::RunRequest(options));
    }

    // A room's post, signed the way the rooms sign: HMAC of the time, ".", and the body.
    Answer Signed(const std::string& path, const std::string& body, int64_t stamp, const std::string& key = k_Key) {
        HttpsRequestOptions options;
        options.method = "POST";
        options.url = m_Service->BaseUrl() + path;
        options.pinSha256 = m_Service->Pin();
        options.body = body;
        // The same text goes into the header and into the signed message, so the service can
        // rebuild it: stamp 100 with body {} signs "100.{}" and sends 100.
        const std::string ts = std::to_string(stamp);
        options.headers = {{"Content-Type", "application/json"},
                           {"X-QM-Timestamp", ts},
                           {"X-QM-Signature", Hex(HmacSha256(key, ts + "." + body))}};
        return Read(test::RunRequest(options));
    }
    // Dumps the JSON once and signs those very bytes with the current time and k_Key. Tests that
    // need a wrong stamp or key use the overload above.
    Answer Signed(const std::string& path, const Json& body) { return Signed(path, body.dump(), UnixNow()); }

    static Answer Read(const HttpsResponse& response) {
        Answer answer;
        answer.status = response.status;
        answer.json = Json::parse(response.body, nullptr, false);
        return answer;
    }

    struct Device {
        std::string token;
        Json profile;
    };
    // Creates the account when the device id is new. The same id has to come with the same secret
    // later, so the default is a fixed one.
    Device SignIn(const std::string& deviceId, const std::string& secret = std::string(64, 'c')) {
        const Answer answer = Call("POST", "/v1/auth/device", Json{{"deviceId", deviceId}, {"secret", secret}}.dump());
        // EXPECT rather than ASSERT, since ASSERT works only in functions that return void. The
        // early return then keeps an absent profile from being read: operator[] on a const Json
        // must not be given a missing key.
        EXPECT_EQ(answer.status, 200) << answer.error();
        if (answer.status != 200) return {};
        return {answer.json.value("token", ""), answer.json["profile"]};
    }

    // Reports a kill as a room would. The service pays once for each killId, so a test repeats an
    // id to check that. Of the two profiles just accountId is read.
    Answer Kill(const std::string& killId, const Json& killer, const Json& victim) {
        return Signed("/v1/server/kill", Json{{"killId", killId},
                                              {"killer", killer["accountId"]},
                                              {"victim", victim["accountId"]},
                                              {"shard", 1},
                                              {"weapon", "Sword"},
                                              {"wound", "a cut throat"}});
    }

    // Declared before m_Service and so destroyed after it: the process object goes before the
    // folder it works in.
    TemporaryFolder m_Folder;
    std::unique_ptr<AccountServiceProcess> m_Service;
};

// The device id picks the account and the secret guards it: the same pair gives the same account
// with a new token, the same id with another secret gets 401, and another id gets another account.
TEST_F(AccountServiceTest, ANewDeviceGetsAStarterAccountAndTheSameOneAgainWithItsSecret) {
    const Device first = SignIn("device-a");
    ASSERT_FALSE(first.token.empty());
    const Json& p = first.profile;
    EXPECT_EQ(p["coins"], 0);
    EXPECT_EQ(p["owned"], Json::array({"sword", "shield"}));
    EXPECT_EQ(p["primary"], "sword");
    EXPECT_EQ(p["secondary"], "shield");
    EXPECT_EQ(p["onboarded"], false);
    EXPECT_EQ(p["turnStyle"], "snap");
    EXPECT_EQ(p["body"], "male");
    // Every member, in the record's order.
    std::vector<std::string> names;
    // Compared in order, which works because ordered_json keeps the members as the service wrote
    // them, where plain json would sort them by name. A member added to the record has to be added
    // to this list.
    const Answer raw = Call("GET", "/v1/profile", "", first.token);
    for (auto it = raw.json["profile"].begin(); it != raw.json["profile"].end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names, (std::vector<std::string>{"accountId", "displayName", "coins", "owned", "primary", "secondary",
                                               "onboarded", "turnStyle", "body", "kills", "deaths", "beta", "banned",
                                               "banReason", "banUntil", "banPermanent"}));
    EXPECT_EQ(raw.json["message"], "");

    const Device again = SignIn("device-a");
    EXPECT_EQ(again.profile["accountId"], p["accountId"]);
    EXPECT_NE(again.token, first.token);
    const Answer stolen =
        Call("POST", "/v1/auth/device", Json{{"deviceId", "device-a"}, {"secret", std::string(64, 'd')}}.dump());
    EXPECT_EQ(stolen.status, 401);
    EXPECT_EQ(stolen.error(), "device secret does not match");
    EXPECT_NE(SignIn("device-b").profile["accountId"], p["accountId"]);
}

// The cases share one new account, and several lean on its starting state: with 0 coins the axe is
// too dear (402), the sword is already owned (409), and the axe cannot be equipped.
TEST_F(AccountServiceTest, RequestsWithoutAValidTokenOrBodyAreRefusedWithAReason) {
    const Device device = SignIn("device-a");
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        std::string token;
        int64_t status;
        const char* error;
    };
    // A few seconds past the five-minute window, so that the clock ticking during the test cannot
    // bring a case back inside it.
    const Case cases[] = {
        {"GET", "/v1/catalog", "", "", 401, "sign in first"},
        {"GET", "/v1/profile", "", "not-a-token", 401, "sign-in expired"},
        {"POST", "/v1/match/ticket", "{}", "", 401, "sign in first"},
        {"POST", "/v1/shop/buy", "not json", device.token, 400, "bad request body"},
        {"POST", "/v1/shop/buy", R"({"weaponId":7})", device.token, 400, "bad request body"},
        {"POST", "/v1/auth/device", R"({"deviceId":"a b","secret":")" + std::string(64, 'c') + "\"}", "", 400,
         "bad device id"},
        {"POST", "/v1/auth/device", R"({"deviceId":"short","secret":"0123456789"})", "", 400, "bad device secret"},
        {"POST", "/v1/profile/onboard", R"({"displayName":"  ","turnStyle":"snap45","body":"male"})", device.token, 400,
         "the name must be 1 to 24 characters"},
        {"POST", "/v1/profile/onboard", R"({"displayName":"Aaaaaaaaaaaaaaaaaaaaaaaaa","body":"male"})", device.token,
         400, "the name must be 1 to 24 characters"},
        {"POST", "/v1/profile/onboard", R"({"displayName":"A\nB"})", device.token, 400,
         "the name must be 1 to 24 characters"},
        {"POST", "/v1/profile/onboard", R"({"displayName":"Ann","turnStyle":"snapX"})", device.token, 400,
         "turn style must be snap and an angle in degrees"},
        {"POST", "/v1/profile/body", R"({"body":"robot"})", device.token, 400, "body must be male or female"},
        {"POST", "/v1/loadout", R"({"primary":"","secondary":"shield"})", device.token, 400, "no primary weapon"},
        {"POST", "/v1/loadout", R"({"primary":"axe","secondary":"shield"})", device.token, 400, "axe not owned"},
        {"POST", "/v1/loadout", R"({"primary":"shield","secondary":"sword"})", device.token, 400,
         "slot rules (shield only in the secondary slot, two different items)"},
        {"POST", "/v1/loadout", R"({"primary":"sword","secondary":"sword"})", device.token, 400,
         "slot rules (shield only in the secondary slot, two different items)"},
        {"POST", "/v1/loadout", R"({"primary":"flail"})", device.token, 400, "unknown weapon flail"},
        {"POST", "/v1/shop/buy", R"({"weaponId":"flail"})", device.token, 404, "unknown item flail"},
        {"POST", "/v1/shop/buy", R"({"weaponId":"axe"})", device.token, 402,
         "not enough coins: the Bearded Axe costs 40, you have 0"},
        {"POST", "/v1/shop/buy", R"({"weaponId":"sword"})", device.token, 409, "you already own the Longsword"},
        {"GET", "/v1/admin", "", device.token, 404, "no such path"},
    };
    for (const Case& c : cases) {
        const Answer answer = Call(c.method, c.path, c.body, c.token);
        EXPECT_EQ(answer.status, c.status) << c.path << " " << c.body;
        EXPECT_EQ(answer.error(), c.error) << c.path << " " << c.body;
    }
    // None of those changed the account.
    const Answer profile = Call("GET", "/v1/profile", "", device.token);
    // device.profile dates from the sign-in before the cases, so equality shows that no refused
    // request saved a part of its change.
    EXPECT_EQ(profile.json["profile"], device.profile);
}

TEST_F(AccountServiceTest, OnboardingBodyAndLoadoutAreKeptAndAnsweredWithTheProfile) {
    const Device device = SignIn("device-a");
    // The name is sent with a space on either side and must come back trimmed, with its non-ASCII
    // first letter intact.
    const Answer onboard = Call("POST", "/v1/profile/onboard",
                                R"({"displayName":" Ærwyn ","turnStyle":"snap45","body":"female"})", device.token);
    ASSERT_EQ(onboard.status, 200) << onboard.error();
    EXPECT_EQ(onboard.json["profile"]["displayName"], "Ærwyn");
    EXPECT_EQ(onboard.json["profile"]["onboarded"], true);
    EXPECT_EQ(onboard.json["profile"]["turnStyle"], "snap45");
    EXPECT_EQ(onboard.json["profile"]["body"], "female");
    EXPECT_EQ(onboard.json["message"], "Profile saved");

    EXPECT_EQ(Call("POST", "/v1/profile/body", R"({"body":"male"})", device.token).json["profile"]["body"], "male");
    // A shield is refused as the primary weapon even when it is the sole item sent. The next
    // request leaves secondary out, and the starter shield does not stay in that slot.
    const Answer loadout = Call("POST", "/v1/loadout", R"({"primary":"shield"})", device.token);
    EXPECT_EQ(loadout.status, 400);
    const Answer swapped = Call("POST", "/v1/loadout", R"({"primary":"sword"})", device.token);
    ASSERT_EQ(swapped.status, 200) << swapped.error();
    EXPECT_EQ(swapped.json["profile"]["primary"], "sword");
    EXPECT_EQ(swapped.json["profile"]["secondary"], "");

    const Answer catalog = Call("GET", "/v1/catalog", "", device.token);
    ASSERT_EQ(catalog.status, 200);
    EXPECT_EQ(catalog.json["killReward"], 20);
    std::vector<std::string> ids;
    for (const Json& item : catalog.json["weapons"]) {
        ids.push_back(item["id"]);
        if (item["id"] == "axe") {
            // At most two rewards of 20, which the next test relies on when it buys the axe after
            // two paid kills.
            EXPECT_LE(item["price"].get<int>(), 40);
        }
        EXPECT_EQ(item["starter"], item["id"] == "sword" || item["id"] == "shield") << item["id"];
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"sword", "shield", "axe", "mace", "spear", "bow", "crossbow"}));
}

// The balance is 20 after k-1, still 20 after its repeat, 40 after k-2, and 40 - 40 = 0 after the
// purchase.
TEST_F(AccountServiceTest, AKillPaysTwentyCoinsOncePerKillIdAndTwoKillsBuyTheAxe) {
    const Device killer = SignIn("killer");
    const Device victim = SignIn("victim");
    const Answer first = Kill("k-1", killer.profile, victim.profile);
    ASSERT_EQ(first.status, 200) << first.error();
    EXPECT_EQ(first.json, (Json{{"granted", true}, {"coins", 20}, {"amount", 20}, {"reason", ""}}));

    const Answer replay = Kill("k-1", killer.profile, victim.profile);
    // A repeat is no error: a room that posts the same kill twice gets 200 with the unchanged
    // balance and granted false.
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.json["granted"], false);
    EXPECT_EQ(replay.json["coins"], 20);
    EXPECT_EQ(replay.json["reason"], "kill already rewarded");
    EXPECT_EQ(Kill("k-self", killer.profile, killer.profile).json["reason"], "same account");
    EXPECT_EQ(Kill("k-2", killer.profile, victim.profile).json["coins"], 40);

    const Answer profile = Call("GET", "/v1/profile", "", killer.token);
    // Four kills were posted, but the repeat and the kill of one's own account leave the counters
    // alone.
    EXPECT_EQ(profile.json["profile"]["kills"], 2);
    EXPECT_EQ(Call("GET", "/v1/profile", "", victim.token).json["profile"]["deaths"], 2);

    const Answer bought = Call("POST", "/v1/shop/buy", R"({"weaponId":"axe"})", killer.token);
    ASSERT_EQ(bought.status, 200) << bought.error();
    EXPECT_EQ(bought.json["profile"]["coins"], 0);
    EXPECT_EQ(bought.json["profile"]["owned"], Json::array({"sword", "shield", "axe"}));
    EXPECT_EQ(bought.json["message"], "Bought the Bearded Axe for 40 coins");
    const Answer equipped = Call("POST", "/v1/loadout", R"({"primary":"axe","secondary":"shield"})", killer.token);
    EXPECT_EQ(equipped.json["profile"]["primary"], "axe");
}

TEST_F(AccountServiceTest, RoomPostsNeedAFreshSignatureOverTheExactBody) {
    const Device a = SignIn("device-a");
    const std::string body = Json{{"category", "mod"}, {"kind", "join"}, {"account", a.profile["accountId"]},
                                  {"shard", 1},        {"players", 1},   {"text", "joined room 1"}}
                                 .dump();
    // One stamp serves the whole test. A stamp 310 s ahead is still 305 s ahead when the service
    // reads it 5 s later, outside the 300 s window.
    const int64_t now = UnixNow();
    // With the right key and stamp this body is accepted, so each later refusal of the same body
    // comes from the one thing changed.
    EXPECT_EQ(Signed("/v1/server/event", body, now).status, 200);
    struct Case {
        const char* name;
        Answer answer;
        const char* error;
    };
    HttpsRequestOptions unsigned_;
    unsigned_.method = "POST";
    unsigned_.url = m_Service->BaseUrl() + "/v1/server/kill";
    unsigned_.pinSha256 = m_Service->Pin();
    unsigned_.body = "{}";
    // A few seconds past the five-minute window, so that the clock ticking during the test cannot
    // bring a case back inside it.
    const Case cases[] = {
        {"unsigned", Read(test::RunRequest(unsigned_)), "missing signature"},
        {"other key", Signed("/v1/server/event", body, now, "guessed-key"), "bad signature"},
        {"stale", Signed("/v1/server/event", body, now - 310), "timestamp out of range"},
        {"future", Signed("/v1/server/event", body, now + 310), "timestamp out of range"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer.status, 401) << c.name;
        EXPECT_EQ(c.answer.error(), c.error) << c.name;
    }
    // A body changed after signing no longer matches its signature.
    HttpsRequestOptions altered;
    altered.method = "POST";
    altered.url = m_Service->BaseUrl() + "/v1/server/kill";
    altered.pinSha256 = m_Service->Pin();
    const std::string ts = std::to_string(now);
    altered.body = R"({"killId":"x","killer":"a","victim":"b"})";
    // Key and stamp are right, but the signature covers {} instead of the body sent, so the
    // refusal shows that the body itself is part of what is signed.
    altered.headers = {{"X-QM-Timestamp", ts}, {"X-QM-Signature", Hex(HmacSha256(k_Key, ts + ".{}"))}};
    EXPECT_EQ(Read(test::RunRequest(altered)).error(), "bad signature");
}

// Each violation adds 4 points: 4 leaves the account free, and the third brings the sum to 12 and
// a ban. The answer at 8 is not checked, so the test does not fix the exact limit.
TEST_F(AccountServiceTest, ViolationsAddUpToABanThatStopsTickets) {
    const Device cheat = SignIn("device-a");
    const Json violation = {{"account", cheat.profile["accountId"]},
                            {"shard", 2},
                            {"kind", "Speed"},
                            {"detail", "hand too fast"},
                            {"points", 4},
                            {"kicked", true}};
    const Answer first = Signed("/v1/server/violation", violation);
    ASSERT_EQ(first.status, 200) << first.error();
    EXPECT_EQ(first.json["points24h"], 4);
    EXPECT_EQ(first.json["banned"], false);
    EXPECT_EQ(Call("POST", "/v1/match/ticket", "{}", cheat.token).status, 200);
    Signed("/v1/server/violation", violation);
    const Answer third = Signed("/v1/server/violation", violation);
    EXPECT_EQ(third.json["points24h"], 12);
    EXPECT_EQ(third.json["banned"], true);
    EXPECT_GT(third.json["banUntil"].get<int64_t>(), UnixNow());

    // The ban stops tickets, not the sign-in: the same token still reads the profile, which
    // carries the reason.
    const Json profile = Call("GET", "/v1/profile", "", cheat.token).json["profile"];
    EXPECT_EQ(profile["banned"], true);
    EXPECT_FALSE(profile["banReason"].get<std::string>().empty());
    const Answer refused = Call("POST", "/v1/match/ticket", "{}", cheat.token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error(), "This account is banned from rooms");

    // A violation by an unknown account is an error (404), while a report against one is answered
    // with 200 and accepted false.
    Json stranger = violation;
    stranger["account"] = "acc_nobody";
    EXPECT_EQ(Signed("/v1/server/violation", stranger).status, 404);
    const Answer report = Signed("/v1/server/report", Json{{"reporter", cheat.profile["accountId"]},
                                                           {"target", "acc_nobody"},
                                                           {"shard", 2},
                                                           {"reason", "player report"},
                                                           {"detail", "x"}});
    EXPECT_EQ(report.status, 200);
    EXPECT_EQ(report.json["accepted"], false);
}

// A ticket is two base64url parts joined by a dot: the JSON payload, then the HMAC of the first
// part as encoded, not of the JSON inside it.
TEST_F(AccountServiceTest, ATicketCarriesTheAccountWithANonceAndTheRoomsSignature) {
    const Device device = SignIn("device-a");
    Call("POST", "/v1/profile/onboard", R"({"displayName":"Ann","turnStyle":"snap45","body":"female"})", device.token);
    const Answer first = Call("POST", "/v1/match/ticket", "{}", device.token);
    const Answer second = Call("POST", "/v1/match/ticket", "{}", device.token);
    ASSERT_EQ(first.status, 200) << first.error();
    const std::string ticket = first.json.value("ticket", "");
    const size_t dot = ticket.find('.');
    // Without a dot the test has to stop here: npos + 1 wraps round to 0, and the two parts cut
    // out below would mean nothing.
    ASSERT_NE(dot, std::string::npos);
    const std::string part = ticket.substr(0, dot);
    EXPECT_EQ(ticket.substr(dot + 1), Base64Url(HmacSha256(k_Key, part)));
    const Base64Decoded decoded = FromBase64Url(part);
    ASSERT_TRUE(decoded.Ok());
    const Json payload = Json::parse(std::string(decoded.bytes.begin(), decoded.bytes.end()), nullptr, false);
    EXPECT_EQ(payload["v"], 1);
    EXPECT_EQ(payload["acc"], device.profile["accountId"]);
    EXPECT_EQ(payload["name"], "Ann");
    EXPECT_EQ(payload["pri"], "sword");
    EXPECT_EQ(payload["sec"], "shield");
    EXPECT_EQ(payload["owned"], Json::array({"sword", "shield"}));
    EXPECT_EQ(payload["body"], "female");
    EXPECT_EQ(payload["exp"], first.json["expiresAt"]);
    EXPECT_GE(payload["exp"].get<int64_t>(), UnixNow());
    EXPECT_EQ(payload["nonce"].get<std::string>().size(), 32u);
    // Even if both tickets expire in the same second, the nonce sets them apart.
    EXPECT_NE(second.json.value("ticket", ""), ticket);
}

TEST_F(AccountServiceTest, APurchaseSurvivesAKillAndNoSecretIsEverLogged) {
    // Random, so that finding it in the log could only mean the service wrote it; 32 bytes give 64
    // hex digits.
    const std::string secret = Hex(*RandomBytes(32));
    const Device killer = SignIn("killer", secret);
    const Device victim = SignIn("victim");
    Kill("k-1", killer.profile, victim.profile);
    Kill("k-2", killer.profile, victim.profile);
    const Answer ticket = Call("POST", "/v1/match/ticket", "{}", killer.token);
    // The process is killed soon after this answer, so a 200 has to mean that the purchase is
    // already stored.
    ASSERT_EQ(Call("POST", "/v1/shop/buy", R"({"weaponId":"axe"})", killer.token).status, 200);
    const std::string pin = m_Service->Pin();

    m_Service->KillHard();  // also reads the log to its end
    // This line must be in the log. It shows that output was captured; without that, the searches
    // below would pass on an empty log.
    EXPECT_FALSE(m_Service->NeverSaid("POST /v1/shop/buy -> 200"));
    for (const std::string& hidden : {secret, killer.token, std::string(k_Key), ticket.json.value("ticket", "")}) {
        EXPECT_TRUE(m_Service->NeverSaid(hidden));
    }
    ASSERT_TRUE(StartService(k_Key));
    EXPECT_EQ(m_Service->Pin(), pin);  // the certificate was kept
    // The token from before the kill is still accepted, so sign-ins outlast the process as coins
    // and items do.
    const Answer profile = Call("GET", "/v1/profile", "", killer.token);
    ASSERT_EQ(profile.status, 200) << profile.error();
    EXPECT_EQ(profile.json["profile"]["coins"], 0);
    EXPECT_EQ(profile.json["profile"]["owned"], Json::array({"sword", "shield", "axe"}));
    // Paid kill ids are kept as well, so k-2 is not paid a second time after the restart.
    EXPECT_EQ(Kill("k-2", killer.profile, victim.profile).json["granted"], false);
    EXPECT_EQ(m_Service->Stop(k_StartTimeout), 0);
}

TEST_F(AccountServiceTest, WithoutAServerKeyTicketsAndRoomPostsAreRefused) {
    m_Service->Stop(k_StartTimeout);
    ASSERT_TRUE(StartService(""));
    ASSERT_TRUE(m_Service->WaitForLine("has no QUILLMARCH_SERVER_KEY", 1));
    // Signing in still works in this setup, as SignIn expects 200; tickets and room posts are what
    // need the server key.
    const Device device = SignIn("device-a");
    const Answer ticket = Call("POST", "/v1/match/ticket", "{}", device.token);
    EXPECT_EQ(ticket.status, 503);
    EXPECT_EQ(ticket.error(), "the account service has no server key");
    // 503 rather than 401: the refusal is about the state of the service, not about the signature
    // sent.
    EXPECT_EQ(Signed("/v1/server/kill", R"({"killId":"k"})", UnixNow(), "").status, 503);
}

}  // namespace
}  // namespace eng
