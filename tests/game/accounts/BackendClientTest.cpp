// The account service transport: what a request carries, how an answer is read, and the same
// against the real service on loopback.

#include "game/accounts/BackendClient.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "AccountsFixture.h"
#include "engine/scene/Scene.h"
#include "game/accounts/JoinTicket.h"
#include "game/accounts/PinnedCertificate.h"
#include "support/SilentListener.h"

namespace qm::test {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;
using eng::test::SilentListener;
using ::testing::ElementsAre;
using ::testing::Pair;

// Fixed, so that the signatures below can be worked out in advance. It shows up as the digits
// 1700000123, both in the timestamp header and in front of the signed body.
constexpr int64_t k_Stamp = 1'700'000'123;  // Unix s

// Adds no behaviour of its own; it exists so that routines have an owner to start from and to end
// with.
struct Host : eng::Component {};

TEST(BackendClientRequestTest, TheBaseUrlLosesItsTrailingSlashesAndThePinIsNormalised) {
    const std::string digest = "ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12";
    // The two literals join into 32 byte pairs. Dropping the colons and outer spaces and lowering
    // the case leaves the 64 digits of the digest. All three slashes must go too, because paths
    // bring their own leading slash and are simply appended.
    const BackendClient client("https://accounts.example:8787///",
                               "  AB:12:CD:34:EF:56:AB:12:CD:34:EF:56:AB:12:CD:34:"
                               "EF:56:AB:12:CD:34:EF:56:AB:12:CD:34:EF:56:AB:12 ");
    EXPECT_EQ(client.BaseUrl(), "https://accounts.example:8787");
    EXPECT_EQ(client.Pin(), digest);
    EXPECT_TRUE(client.Configured());
    EXPECT_EQ(client.TimeoutSeconds(), 10);
    // With no key given, the stamp ends up in no header; it matters only for signed requests.
    const eng::HttpsRequestOptions options = client.RequestFor("GET", "/v1/profile", std::nullopt, {}, k_Stamp);
    EXPECT_EQ(options.url, "https://accounts.example:8787/v1/profile");
    EXPECT_EQ(options.pinSha256, digest);
    EXPECT_EQ(options.timeoutSeconds, 10);

    // Upper-case https pins too; plain http has no certificate to pin.
    EXPECT_EQ(BackendClient("HTTPS://h", digest).RequestFor("GET", "/", std::nullopt, {}, k_Stamp).pinSha256, digest);
    EXPECT_EQ(BackendClient("http://h", digest).RequestFor("GET", "/", std::nullopt, {}, k_Stamp).pinSha256, "");
    // Being configured depends on the base URL alone: a pin does not make up for a missing one,
    // and a URL of nothing but slashes is stripped down to empty.
    EXPECT_FALSE(BackendClient("", digest).Configured());
    EXPECT_FALSE(BackendClient("///", "").Configured());
}

TEST(BackendClientRequestTest, HeadersComeInOrderEachOnlyWhereItApplies) {
    BackendClient client("https://h", "");
    // A body is handed in on purpose, to show that the method decides and a GET drops it.
    const eng::HttpsRequestOptions get = client.RequestFor("GET", "/v1/catalog", "{\"x\":1}", {}, k_Stamp);
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.body, "") << "a GET carries no body";
    EXPECT_TRUE(get.headers.empty()) << "and no content type";

    // A POST declares JSON even when there is no body to send.
    const eng::HttpsRequestOptions post = client.RequestFor("POST", "/v1/match/ticket", std::nullopt, {}, k_Stamp);
    EXPECT_EQ(post.body, "");
    EXPECT_THAT(post.headers, ElementsAre(Pair("Content-Type", "application/json")));

    // The token stays with the client and goes into each request built after this, until it is
    // replaced.
    client.SetToken("tok");
    const std::string body = R"({"killId":"k1"})";
    const eng::HttpsRequestOptions signedPost = client.RequestFor("POST", "/v1/server/kill", body, "key", k_Stamp);
    EXPECT_EQ(signedPost.body, body);
    // The signed text is the stamp in decimal, a dot and the body, here
    // 1700000123.{"killId":"k1"}. The expected value is built with the JoinTicket functions, so a
    // change to the separator or the order on the client's side fails here.
    const std::string signature = JoinTicket::Hex(JoinTicket::Mac("key", "1700000123." + body));
    // ElementsAre checks order and count as well as content, so an extra or moved header fails
    // too.
    EXPECT_THAT(signedPost.headers,
                ElementsAre(Pair("Content-Type", "application/json"), Pair("Authorization", "Bearer tok"),
                            Pair("X-QM-Timestamp", "1700000123"), Pair("X-QM-Signature", signature)));

    // The signature covers the body as it goes out, and a GET sends none.
    const eng::HttpsRequestOptions signedGet = client.RequestFor("GET", "/v1/profile", body, "key", k_Stamp);
    // The signed text is only "1700000123." although a body was passed in. Signing the dropped
    // body would give a signature that does not fit the empty request.
    EXPECT_THAT(signedGet.headers,
                ElementsAre(Pair("Authorization", "Bearer tok"), Pair("X-QM-Timestamp", "1700000123"),
                            Pair("X-QM-Signature", JoinTicket::Hex(JoinTicket::Mac("key", "1700000123.")))));

    // An empty token removes the Authorization header altogether instead of sending a bare
    // "Bearer".
    client.SetToken("");
    const eng::HttpsRequestOptions emptySigned =
        client.RequestFor("POST", "/v1/server/event", std::nullopt, "key", k_Stamp);
    EXPECT_THAT(emptySigned.headers,
                ElementsAre(Pair("Content-Type", "application/json"), Pair("X-QM-Timestamp", "1700000123"),
                            Pair("X-QM-Signature", JoinTicket::Hex(JoinTicket::Mac("key", "1700000123.")))));
}

// ReadAnswer looks for a transfer error first, then for a non-empty "error" text in the JSON body
// of an error status, and otherwise builds "HTTP", the status and the reason.
TEST(BackendClientRequestTest, AnErrorStatusTakesTheServicesOwnTextWhenItHasOne) {
    struct Case {
        int64_t status;
        std::string reason;
        std::string body;
        std::string transferError;
        int64_t wantStatus;
        std::string wantError;
    };
    // An empty "error" counts as none, and an empty reason leaves no trailing space after "HTTP
    // 500". In the last row a 200 had arrived before the transfer broke off; its status becomes 0,
    // so that half a body cannot pass for a success.
    const Case cases[] = {
        {200, "OK", R"({"ok":true})", "", 200, ""},
        {403, "Forbidden", R"({"error":"This account is banned from rooms"})", "", 403,
         "This account is banned from rooms"},
        {403, "Forbidden", R"({"error":""})", "", 403, "HTTP 403 Forbidden"},
        {404, "Not Found", "<html>gone</html>", "", 404, "HTTP 404 Not Found"},
        {500, "", "", "", 500, "HTTP 500"},
        {0, "", "", "Connection refused", 0, "Connection refused"},
        {200, "OK", "{\"partial", "answer longer than 4194304 bytes", 0, "answer longer than 4194304 bytes"},
    };
    for (const Case& c : cases) {
        eng::HttpsResponse answer;
        answer.status = c.status;
        answer.reason = c.reason;
        answer.body = c.body;
        answer.error = c.transferError;
        const BackendResponse response = BackendClient::ReadAnswer(answer);
        EXPECT_EQ(response.status, c.wantStatus) << c.body;
        EXPECT_EQ(response.error, c.wantError) << c.body;
        EXPECT_EQ(response.body, c.body) << "the body read so far stays";
        EXPECT_EQ(response.Unreachable(), c.wantStatus == 0);
    }
}

TEST(BackendClientRequestTest, OnlyNoAnswerOrTheServicesOwnFaultIsWorthAnotherTryAndEveryFailureSaysWhy) {
    struct Case {
        int64_t status;
        std::string body;
        std::string error;
        bool wantRetry;
        std::string wantText;
    };
    // These responses are filled in directly rather than through ReadAnswer, so an error status
    // can come without an error text; ErrorText then falls back to the status and body, as in
    // "HTTP 499: slow". The 499 and 500 rows mark the edge where a retry becomes worthwhile.
    const Case cases[] = {
        {0, "", "Connection refused", true, "Connection refused"},
        {0, "", "", true, "HTTP 0: "},
        {499, "slow", "", false, "HTTP 499: slow"},
        {500, "", "HTTP 500", true, "HTTP 500"},
        {503, "busy", "", true, "HTTP 503: busy"},
        {403, "{}", "This account is banned from rooms", false, "This account is banned from rooms"},
        {200, "{}", "", false, "HTTP 200: {}"},
    };
    for (const Case& c : cases) {
        BackendResponse response;
        response.status = c.status;
        response.body = c.body;
        response.error = c.error;
        EXPECT_EQ(response.ServiceFailed(), c.wantRetry) << c.status;
        EXPECT_EQ(response.ErrorText(), c.wantText) << c.status;
    }
}

TEST(BackendClientRequestTest, AnUnreadableSuccessIsLoggedByItsLengthAndAShortPrintableStart) {
    const std::string secretTail = "\"token\":\"do-not-log-this-secret-after-the-start\"}";
    // The start before the secret part is 14 + 40 = 54 characters, so the cut at 48 falls among
    // the x's, 6 short of it.
    const std::string longBody = "{\"granted\":tru" + std::string(40, 'x') + secretTail;
    struct Case {
        int64_t status;
        std::string body;
        std::string error;
        std::string want;
    };
    // In the second row the dots are replaced bytes, not an ellipsis: CR, LF and ESC become "...",
    // "[2J" is printable and stays, and 0xff becomes the last dot. The length still counts all 15
    // bytes. Only the long body gets "..." for being cut. The last two rows are no successes, so
    // they give their error text instead.
    const Case cases[] = {
        {200, "", "", "unreadable answer (0 bytes): "},
        {201, "not json\r\n\x1b[2J\xff", "", "unreadable answer (15 bytes): not json...[2J."},
        {200, longBody, "",
         "unreadable answer (" + std::to_string(longBody.size()) + " bytes): " + longBody.substr(0, 48) + "..."},
        {500, "{}", "HTTP 500", "HTTP 500"},
        {0, "", "Connection refused", "Connection refused"},
    };
    for (const Case& c : cases) {
        BackendResponse response;
        response.status = c.status;
        response.body = c.body;
        response.error = c.error;
        const std::string text = response.UnusableText();
        EXPECT_EQ(text, c.want) << c.status;
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
}

TEST(BackendClientRequestTest, APinCopiedInAnyCommonFormReachesTheRequestAsThePlainDigest) {
    // Any bytes will do, since they are only hashed and never parsed as a certificate.
    const std::vector<uint8_t> certificate{0x30, 0x82, 0x01, 0x0a, 0x02};
    const std::string digest = eng::Hex(eng::Sha256(certificate));
    std::string shouted;
    // toupper is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (const char c : digest) shouted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string viewer;  // "AB:CD:..." as a certificate viewer shows it
    // The colon goes before each pair except the first, so 64 digits become 32 pairs with 31
    // colons.
    for (size_t i = 0; i < shouted.size(); i += 2) viewer += (i == 0 ? "" : ":") + shouted.substr(i, 2);
    // The last form has a space after the first two digits, so trimming the ends alone would not
    // be enough.
    const std::string pins[] = {digest, shouted, viewer, " " + viewer + "\t\n",
                                shouted.substr(0, 2) + " " + shouted.substr(2)};
    for (const std::string& pin : pins) {
        EXPECT_EQ(PinnedCertificate::Normalize(pin), digest) << pin;
        // RequestFor only builds the options, so this host is never contacted.
        EXPECT_EQ(BackendClient("https://accounts.invalid", pin)
                      .RequestFor("GET", "/v1/catalog", std::nullopt, {}, 0)
                      .pinSha256,
                  digest)
            << pin;
    }
    // Normalize does not check the length: three digits come back as three digits.
    EXPECT_EQ(PinnedCertificate::Normalize(" \tA B:C\n"), "abc");
    EXPECT_EQ(PinnedCertificate::Normalize(""), "");
}

// Adds to the accounts fixture a running application, an owner for requests and, for the tests
// that ask for it, a real service process.
class BackendClientTest : public AccountsTest {
protected:
    // The base set-up comes first because it resets the process state and points the settings at a
    // temporary folder; the application has to start after that, and the host object needs the
    // application.
    void SetUp() override {
        AccountsTest::SetUp();
        eng::Application::StartUp();
        m_Host = &eng::GameObject::Create("host").AddComponent<Host>();
    }

    // Returns false if the service is not up within the timeout. Tests assert on it before they
    // read the service's URL or pin.
    bool StartService() {
        m_Service = std::make_unique<eng::test::AccountServiceProcess>(QM_ACCOUNTS_PROGRAM, m_Data.Path(), "test-key");
        return m_Service->Start(k_ServiceStartTimeout);
    }

    // Sends one request from the host and runs frames until it is answered.
    std::optional<BackendResponse> Run(const BackendClient& client, std::string method, std::string path,
                                       std::optional<std::string> json) {
        // Stays empty if the deadline passes, which is why the result of FramesUntil is not looked
        // at. Callers must check the optional before they use it.
        std::optional<BackendResponse> answer;
        m_Host->StartRoutine(client.Send(method, path, std::move(json),
                                         [&answer](const BackendResponse& response) { answer = response; }));
        FramesUntil([&] { return answer.has_value(); });
        return answer;
    }

    // Not owned: the component lives and dies with its scene object.
    Host* m_Host = nullptr;
    // Declared before the service, so it is destroyed after it and the folder outlives the process
    // object that was given its path.
    eng::test::TemporaryFolder m_Data;
    std::unique_ptr<eng::test::AccountServiceProcess> m_Service;
};

TEST_F(BackendClientTest, WithoutABaseUrlTheAnswerComesBeforeTheFirstFrame) {
    const BackendClient client("", "");
    int calls = 0;
    BackendResponse seen;
    // StartRoutine runs the routine at once up to its first wait. With no URL there is nothing to
    // wait for, so the callback has fired by the time this returns.
    m_Host->StartRoutine(client.Send("POST", "/v1/auth/device", "{}", [&](const BackendResponse& response) {
        ++calls;
        seen = response;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.error, "no backend URL configured");
    EXPECT_TRUE(seen.body.empty());
    // One more frame shows that the answer is not delivered a second time.
    eng::Application::StepFrame(k_FrameStep);
    EXPECT_EQ(calls, 1);
}

TEST_F(BackendClientTest, TheRealServiceAnswersThroughThePin) {
    ASSERT_TRUE(StartService());
    // The added slash sends the stripping of the base URL through a real request as well.
    BackendClient client(m_Service->BaseUrl() + "/", m_Service->Pin());

    AuthRequest request;
    request.deviceId = "0123456789abcdef0123456789abcdef";
    request.secret = std::string(64, 'a');
    const std::optional<BackendResponse> signIn = Run(client, "POST", "/v1/auth/device", RecordToJson(request));
    ASSERT_TRUE(signIn);
    ASSERT_TRUE(signIn->Ok()) << signIn->status << " " << signIn->error;
    EXPECT_TRUE(signIn->error.empty());
    // Parse gives an empty optional for a body it cannot read, so the token is touched only after
    // the check.
    const std::optional<AuthResponse> auth = BackendClient::Parse<AuthResponse>(signIn->body);
    ASSERT_TRUE(auth);
    EXPECT_FALSE(auth->token.empty());

    // Without a token the service refuses, and its reason comes through.
    const std::optional<BackendResponse> refused = Run(client, "GET", "/v1/profile", std::nullopt);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Status401());
    EXPECT_EQ(refused->error, "sign in first");

    // The same GET that was just refused now passes; the token is the only thing that changed.
    client.SetToken(auth->token);
    const std::optional<BackendResponse> profile = Run(client, "GET", "/v1/profile", std::nullopt);
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->Ok()) << profile->error;
    const std::optional<BackendResponse> missing = Run(client, "GET", "/v1/nowhere", std::nullopt);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // This is the service's own text taken from the answer's body; without it the error would read
    // "HTTP 404" and the reason.
    EXPECT_EQ(missing->error, "no such path");
}

TEST_F(BackendClientTest, AWrongPinSendsNothing) {
    ASSERT_TRUE(StartService());
    const BackendClient client(m_Service->BaseUrl(), std::string(64, '0'));
    const std::optional<BackendResponse> answer = Run(client, "POST", "/v1/auth/device", "{}");
    ASSERT_TRUE(answer);
    // A refused certificate looks like any other failed transfer, with status 0, and only the
    // error text tells them apart.
    EXPECT_TRUE(answer->Unreachable());
    EXPECT_NE(answer->error.find("does not match the pin"), std::string::npos) << answer->error;
    // A later request with the right pin is logged; the refused one never was.
    const BackendClient pinned(m_Service->BaseUrl(), m_Service->Pin());
    // Any answer will do here, whatever its status; the request is only needed for the line it
    // leaves in the service's log.
    ASSERT_TRUE(Run(pinned, "GET", "/v1/catalog", std::nullopt));
    // The wait has to come before the check below: a missing line proves nothing until a later
    // request's line has shown up.
    ASSERT_TRUE(m_Service->WaitForLine("/v1/catalog", k_AnswerTimeout));
    EXPECT_TRUE(m_Service->NeverSaid("/v1/auth/device"));
}

TEST_F(BackendClientTest, ASilentServiceTimesOutAsUnreachable) {
    SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    BackendClient client("https://127.0.0.1:" + std::to_string(silent.Port()), "");
    // One second instead of the default 10 keeps the test short and ends the request well before
    // the 30 s after which Run would give up without an answer.
    client.SetTimeoutSeconds(1);
    const std::optional<BackendResponse> answer = Run(client, "GET", "/v1/profile", std::nullopt);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 0);
    EXPECT_TRUE(answer->Unreachable());
    EXPECT_FALSE(answer->error.empty());
}

TEST_F(BackendClientTest, ARequestEndsWithItsOwnerWithoutAnAnswer) {
    SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    // The default timeout of 10 s stays, so the request is still waiting when its owner goes.
    const BackendClient client("https://127.0.0.1:" + std::to_string(silent.Port()), "");
    int calls = 0;
    m_Host->StartRoutine(client.Send("GET", "/v1/profile", std::nullopt, [&](const BackendResponse&) { ++calls; }));
    eng::Application::StepFrame(k_FrameStep);
    // Shows that the request really is under way; without this the zero further down would prove
    // nothing.
    EXPECT_EQ(eng::Routines::Count(), 1);
    // m_Host must not be used after this, as its object is being destroyed.
    eng::Scene::Destroy(m_Host->Object());
    eng::Application::StepFrame(k_FrameStep);
    eng::Application::StepFrame(k_FrameStep);
    EXPECT_EQ(eng::Routines::Count(), 0);
    // Ending the owner drops the request silently: the callback gets no error answer either, so it
    // cannot run on behalf of an object that is gone.
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace qm::test
