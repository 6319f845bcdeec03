// The client's account against answers the real service never gives: successes it cannot read,
// an expired sign-in, tickets that do not come. A scripted server on loopback gives them and
// keeps what the client sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "ScriptedHttpServer.h"
#include "engine/system/SettingsStore.h"
#include "game/accounts/AccountService.h"
#include "game/config/GameConfig.h"

namespace qm::test {
namespace {

using ::testing::HasSubstr;
using State = AccountService::State;

// Plays chosen HTTP answers to the account client and checks both sides: the state and message the
// player would see, and the requests that arrived. Answers are queued per path and must be in
// place before Start, which points the client at the server, spawns the service and runs frames
// until the sign-in has settled. Later calls are answered over the following frames, so the tests
// wait with FramesUntil before looking at the outcome. The requests are then read back by path, in
// order of arrival.
constexpr const char* k_Profile =
    R"({"accountId":"acct-1","displayName":"Ada","onboarded":true,"owned":["sword","shield"]})";

// Token and profile are pasted in as they are, without escaping, so the token must hold no quotes
// and the profile must be a complete JSON object.
std::string SignedInAs(const std::string& token, const char* profile = k_Profile) {
    return R"({"token":")" + token + R"(","expiresIn":86400,"profile":)" + profile + "}";
}

class AccountServiceAnswersTest : public AccountsTest {
protected:
    // The address ends in a slash, yet the tests expect paths such as /v1/catalog, so the client
    // must not double it. The wait uses EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    AccountService& Start() {
        Arguments({"-backend", m_Server.BaseUrl() + "/", "-backendPin", std::string(64, 'f')});
        AccountService& service = Spawn();
        EXPECT_TRUE(FramesUntil([&] { return Settled(service); }));
        return service;
    }
    static bool Idle(const AccountService& service) { return !service.Busy(); }

    // Copies the matching requests in order of arrival, so index 1 is the second request to that
    // path. The copies do not change when more requests come in.
    std::vector<ReceivedRequest> To(const std::string& path) const {
        std::vector<ReceivedRequest> found;
        for (const ReceivedRequest& request : m_Server.Received()) {
            if (request.path == path) found.push_back(request);
        }
        return found;
    }

    ScriptedHttpServer m_Server;
};

TEST_F(AccountServiceAnswersTest, ASignInThatCannotBeReadLeavesTheAccountOffline) {
    // Without a listening port each case would fail as an unreachable server, which would hide the
    // real cause.
    ASSERT_NE(m_Server.Port(), 0);
    struct Case {
        int status;
        std::string body;
        std::string message;
    };
    // The first answer lacks the token and the second the profile: a success needs both. For error
    // statuses the message comes from the JSON error member if there is one; the 502 body is not
    // JSON, so the status line is shown instead.
    const std::vector<Case> cases = {
        {200, R"({"expiresIn":5,"profile":{"displayName":"Ada"}})", "Sign-in failed: bad response"},
        {200, R"({"token":"t1"})", "Sign-in failed: bad response"},
        {200, "<html>", "Sign-in failed: bad response"},
        {200, "", "Sign-in failed: bad response"},
        {401, R"({"error":"device secret does not match"})", "Sign-in failed: device secret does not match"},
        {502, "gateway trouble", "Sign-in failed: HTTP 502 Scripted"},
    };
    for (const Case& c : cases) {
        m_Server.Script("/v1/auth/device", {ScriptedAnswer{c.status, c.body}});
        // Each case gets a new application and a new service, so no state or message of the
        // previous case can satisfy the checks.
        Restart({});
        AccountService& service = Start();
        EXPECT_EQ(service.Current(), State::Offline) << c.body;
        EXPECT_EQ(service.Message(), c.message);
        EXPECT_FALSE(service.Profile());
        EXPECT_TRUE(service.Client().Token().empty());
    }
    EXPECT_TRUE(To("/v1/catalog").empty()) << "no catalog without a sign-in";

    // The request itself: a JSON body of the credential, platform and protocol, and no pin over
    // plain http (else nothing would have arrived).
    const std::vector<ReceivedRequest> signIns = To("/v1/auth/device");
    // Exactly one request per case also shows that a failed sign-in is not repeated on its own.
    ASSERT_EQ(signIns.size(), cases.size());
    const ReceivedRequest& request = signIns.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.HasHeader("Content-Type: application/json"));
    EXPECT_FALSE(request.HasHeaderNamed("Authorization"));
    const std::optional<AuthRequest> sent = RecordFromJson<AuthRequest>(request.body);
    ASSERT_TRUE(sent) << request.body;
    // The stored form is the device id, a bar and the secret. The first request is compared with
    // what is stored after all six starts, so the credential has to survive the restarts.
    EXPECT_EQ(sent->deviceId + "|" + sent->secret, eng::StoredSettings().GetString(AccountService::Key()));
    EXPECT_EQ(sent->platform, AccountService::PlatformName());
    EXPECT_EQ(sent->clientVersion, GameConfig::Instance().net.Protocol());
}

TEST_F(AccountServiceAnswersTest, AnExpiredSignInSignsInAgainWithTheTokenItHeld) {
    m_Server.Script("/v1/auth/device", {{200, SignedInAs("t1")}, {200, SignedInAs("t2")}});
    m_Server.Script("/v1/catalog", {{200, R"({"weapons":[{"id":"axe","price":40}]})"}});
    // The first refresh is told that the sign-in has expired, the second gets a message but no
    // profile.
    m_Server.Script("/v1/profile", {{401, R"({"error":"sign-in expired"})"}, {200, R"({"message":"hello"})"}});
    AccountService& service = Start();
    ASSERT_EQ(service.Current(), State::Ready) << service.Message();
    EXPECT_EQ(service.Message(), "Welcome back, Ada");
    EXPECT_EQ(service.PriceOf("axe"), 40);
    EXPECT_EQ(service.KillReward(), 0) << "a catalog without a kill reward announces none";

    std::vector<std::string> messages;
    const eng::Subscription subscription = service.Changed().Subscribe([&] { messages.push_back(service.Message()); });
    service.Refresh();
    // The count of sign-ins is part of the condition because the service was already settled
    // before the refresh; it proves that the second sign-in really went out.
    ASSERT_TRUE(FramesUntil([&] { return To("/v1/auth/device").size() == 2 && Settled(service); }));
    EXPECT_EQ(service.Current(), State::Ready);
    EXPECT_EQ(service.Client().Token(), "t2");
    // The first message precedes the news of the expiry and is not checked. More may follow the
    // third, so only a lower bound is asked.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[1], "Session expired, signing in again...");
    EXPECT_EQ(messages[2], "Signing in...");
    // The new sign-in still carries the old token t1, unlike a first sign-in, which sends no
    // Authorization at all.
    EXPECT_TRUE(To("/v1/auth/device")[1].HasHeader("Authorization: Bearer t1"));

    service.Refresh();
    ASSERT_TRUE(FramesUntil([&] { return To("/v1/profile").size() == 2 && Idle(service); }));
    const ReceivedRequest get = To("/v1/profile")[1];
    EXPECT_TRUE(get.HasHeader("Authorization: Bearer t2"));
    EXPECT_FALSE(get.HasHeaderNamed("Content-Type")) << "a GET carries no content type";
    EXPECT_TRUE(get.body.empty());
    EXPECT_EQ(service.Message(), "hello");
    EXPECT_EQ(service.Profile()->displayName, "Ada") << "an answer without a profile keeps the one held";
}

TEST_F(AccountServiceAnswersTest, OnboardingAndProfileAnswersTellThePlayer) {
    m_Server.Script("/v1/auth/device",
                    {{200, SignedInAs("t1", R"({"accountId":"acct-1","onboarded":false,"turnStyle":"snap30"})")}});
    m_Server.Script("/v1/profile/onboard", {{400, R"({"error":"name too long"})"},
                                            {200, R"({"profile":{"accountId":"acct-1","displayName":"Ada",
                                                      "onboarded":true},"message":"Welcome, Ada"})"}});
    m_Server.Script("/v1/loadout", {{200, R"({"profile":{"accountId":"acct-1","primary":"axe"},"message":""})"}});
    AccountService& service = Start();
    ASSERT_EQ(service.Current(), State::NeedsOnboarding);
    EXPECT_EQ(service.Message(), "Welcome! Set up your fighter.");
    EXPECT_TRUE(service.Catalog().empty()) << "a catalog that was refused leaves the shop empty";
    // No answer is scripted for the catalog, so the reward stays at its built-in 20. A catalog
    // that is read but names no reward gives 0 instead, as the test above shows.
    EXPECT_EQ(service.KillReward(), 20);

    // The client sends the 80 letters without judging their length; the refusal and its wording
    // come from the server, and the state stays where it was.
    service.CompleteOnboarding(std::string(80, 'x'), "snap45", "male");
    ASSERT_TRUE(FramesUntil([&] { return Idle(service); }));
    EXPECT_EQ(service.Current(), State::NeedsOnboarding);
    EXPECT_EQ(service.Message(), "name too long");

    service.CompleteOnboarding("Ada", "snap45", "male");
    ASSERT_TRUE(FramesUntil([&] { return Idle(service); }));
    EXPECT_EQ(service.Current(), State::Ready);
    EXPECT_EQ(service.Message(), "Welcome, Ada");
    const std::optional<OnboardRequest> onboard = RecordFromJson<OnboardRequest>(To("/v1/profile/onboard")[1].body);
    ASSERT_TRUE(onboard);
    EXPECT_EQ(onboard->displayName, "Ada");
    EXPECT_EQ(onboard->turnStyle, "snap45");

    // A rename keeps the turn style and body the profile has.
    service.Rename("Brunhild");
    ASSERT_TRUE(FramesUntil([&] { return Idle(service); }));
    // The profile in the last answer named no turn style or body, and it replaced the held one
    // whole. So the record defaults snap and male are sent here, not the snap45 chosen before or
    // the snap30 from the sign-in.
    EXPECT_EQ(To("/v1/profile/onboard")[2].body, R"({"displayName":"Brunhild","turnStyle":"snap","body":"male"})");

    service.Equip("axe", "");
    ASSERT_TRUE(FramesUntil([&] { return Idle(service); }));
    EXPECT_EQ(To("/v1/loadout")[0].body, R"({"primary":"axe","secondary":""})");
    EXPECT_EQ(service.Profile()->primary, "axe");
    // Here the message member is present but empty, which is different from a missing one.
    EXPECT_EQ(service.Message(), "") << "an empty message clears the last one";
}

TEST_F(AccountServiceAnswersTest, ATicketThatDoesNotComeSaysWhy) {
    m_Server.Script("/v1/auth/device", {{200, SignedInAs("t1")}});
    // The three answers are used in turn: a success without a ticket, an error with a reason, and
    // a usable ticket.
    m_Server.Script("/v1/match/ticket", {{200, R"({"expiresAt":5})"},
                                         {503, R"({"error":"the account service has no server key"})"},
                                         {200, R"({"ticket":"abc.def","expiresAt":5})"}});
    AccountService& service = Start();
    ASSERT_TRUE(service.SignedIn()) << service.Message();
    const std::string before = service.Message();
    std::vector<TicketResult> results;
    for (int i = 0; i < 3; ++i) {
        service.RequestTicket([&results](const TicketResult& result) { results.push_back(result); });
        // Each request is answered before the next goes out, so results[i] belongs to the answer
        // scripted at place i. The callback writes into the local list, which outlives the loop.
        ASSERT_TRUE(FramesUntil([&] { return results.size() == static_cast<size_t>(i + 1); }));
    }
    EXPECT_EQ(results[0].error, "no ticket");
    EXPECT_EQ(results[1].error, "the account service has no server key");
    EXPECT_EQ(results[2].ticket, "abc.def");
    EXPECT_TRUE(results[2].error.empty());
    EXPECT_EQ(service.Message(), before) << "a ticket changes nothing the player sees";
    EXPECT_EQ(service.Current(), State::Ready);
    // The 503 did not cost the sign-in: all the requests, including the one after it, carry the
    // same token t1.
    for (const ReceivedRequest& request : To("/v1/match/ticket")) {
        EXPECT_EQ(request.body, "{}");
        EXPECT_TRUE(request.HasHeader("Authorization: Bearer t1"));
    }
}

}  // namespace
}  // namespace qm::test
