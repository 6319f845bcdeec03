// The HTTPS client against the real account service on loopback.

#include "engine/net/HttpsRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/AccountServiceProcess.h"
#include "support/RunRequest.h"
#include "support/SilentListener.h"

namespace eng {
namespace {

using test::AccountServiceProcess;
using test::RunRequest;
using test::SilentListener;
using test::TemporaryFolder;

constexpr double k_StartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr double k_LineTimeout = 10;   // s

// GoogleTest builds a new fixture for each test, so every test has its own service process and
// folder. Checks on what the service logged therefore see only that test's requests.
class HttpsRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Service = std::make_unique<AccountServiceProcess>(QM_ACCOUNTS_PROGRAM, m_Folder.Path(), "test-key");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // service that did not start.
        ASSERT_TRUE(m_Service->Start(k_StartTimeout));
    }

    // Reads the address and the pin from the started service, so it works only after SetUp. The
    // path is appended as it is and must begin with a slash. Tests that need another pin or limit
    // change the returned copy.
    HttpsRequestOptions Options(std::string method, std::string path) const {
        HttpsRequestOptions options;
        options.method = std::move(method);
        options.url = m_Service->BaseUrl() + path;
        options.pinSha256 = m_Service->Pin();
        return options;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the service
    // that was given its path.
    TemporaryFolder m_Folder;
    std::unique_ptr<AccountServiceProcess> m_Service;
};

TEST_F(HttpsRequestTest, TheRightPinReachesTheServiceWithBodyAndHeaders) {
    HttpsRequestOptions options = Options("POST", "/v1/auth/device");
    options.headers = {{"Content-Type", "application/json"}};
    options.body = R"({"deviceId":"device1","secret":"0123456789abcdef0123456789abcdef"})";
    const HttpsResponse response = RunRequest(options);
    EXPECT_EQ(response.status, 200) << response.error << response.body;
    EXPECT_TRUE(response.Ok());
    EXPECT_TRUE(response.error.empty());
    EXPECT_FALSE(response.pinRejected);
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object.
    // The assertion below then prints the body and stops before value(), which throws on anything
    // but an object.
    const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << response.body;
    EXPECT_FALSE(answer.value("token", "").empty());
    EXPECT_EQ(response.ErrorText(), "");

    // The bearer header arrives: with it the profile answers, without it the service refuses.
    HttpsRequestOptions profile = Options("GET", "/v1/profile");
    profile.headers = {{"Authorization", "Bearer " + answer.value("token", "")}};
    EXPECT_EQ(RunRequest(profile).status, 200);
    EXPECT_EQ(RunRequest(Options("GET", "/v1/profile")).status, 401);
}

TEST_F(HttpsRequestTest, AWrongPinStopsTheHandshakeBeforeTheServiceSeesTheRequest) {
    HttpsRequestOptions wrong = Options("GET", "/v1/catalog");
    wrong.pinSha256 = std::string(64, '0');
    const HttpsResponse refused = RunRequest(wrong);
    // Status 0 stands for "no HTTP answer". The pinRejected flag is what tells a wrong pin from
    // the other failures that also end with 0.
    EXPECT_EQ(refused.status, 0);
    EXPECT_TRUE(refused.Unreachable());
    EXPECT_TRUE(refused.pinRejected);
    EXPECT_NE(refused.error.find("does not match the pin"), std::string::npos) << refused.error;
    EXPECT_EQ(refused.ErrorText(), refused.error);

    // A later request with the right pin is logged; the refused one never was.
    EXPECT_EQ(RunRequest(Options("GET", "/v1/profile")).status, 401);
    // The log comes from another process, so the absence of a line proves nothing until later
    // output has arrived. Waiting for the line of the second request gives that marker; without it
    // NeverSaid could pass merely by looking too early.
    ASSERT_TRUE(m_Service->WaitForLine("GET /v1/profile -> 401", k_LineTimeout));
    EXPECT_TRUE(m_Service->NeverSaid("/v1/catalog"));
}

TEST_F(HttpsRequestTest, WithoutAPinTheOrdinaryValidationRefusesASelfSignedService) {
    HttpsRequestOptions unpinned = Options("GET", "/v1/catalog");
    unpinned.pinSha256.clear();
    const HttpsResponse refused = RunRequest(unpinned);
    EXPECT_EQ(refused.status, 0);
    // With no pin set, the refusal must not be blamed on one: the flag stays false and only the
    // error text tells of the failure.
    EXPECT_FALSE(refused.pinRejected);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(RunRequest(Options("GET", "/v1/profile")).status, 401);
    ASSERT_TRUE(m_Service->WaitForLine("GET /v1/profile -> 401", k_LineTimeout));
    EXPECT_TRUE(m_Service->NeverSaid("/v1/catalog"));
}

TEST_F(HttpsRequestTest, AnHttpErrorKeepsItsStatusBodyAndReason) {
    const HttpsResponse missing = RunRequest(Options("GET", "/v1/nowhere"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.Ok());
    // An error status is still an answer, so Ok() and Unreachable() are both false here. Callers
    // need both to tell a refusal by the service from a failed connection.
    EXPECT_FALSE(missing.Unreachable());
    EXPECT_EQ(missing.reason, "Not Found");
    EXPECT_EQ(missing.ErrorText(), "HTTP 404 Not Found");
    EXPECT_EQ(nlohmann::json::parse(missing.body, nullptr, false).value("error", ""), "no such path");
}

TEST_F(HttpsRequestTest, AnAnswerLongerThanAllowedFailsTheRequest) {
    HttpsRequestOptions options = Options("POST", "/v1/auth/device");
    options.body = R"({"deviceId":"device2","secret":"0123456789abcdef0123456789abcdef"})";
    options.maxAnswerBytes = 16;
    const HttpsResponse response = RunRequest(options);
    // An answer over the limit counts as no answer at all: the status is 0, so a cut body cannot
    // be taken for a success.
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, "answer longer than 16 bytes");
}

TEST(HttpsRequestFailureTest, ASilentServerRunsIntoTheTimeOut) {
    SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    HttpsRequestOptions options;
    options.url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/v1/profile";
    options.pinSha256 = std::string(64, 'a');
    options.timeoutSeconds = 1;
    const HttpsResponse response = RunRequest(options);
    EXPECT_EQ(response.status, 0);
    // A time-out must not look like a wrong pin, even though a pin was set.
    EXPECT_FALSE(response.pinRejected);
    // Leaving out the first letter lets the check match both "Timed out" and "timed out".
    EXPECT_NE(response.error.find("imed out"), std::string::npos) << response.error;
}

TEST(HttpsRequestFailureTest, ARequestDroppedInFlightAndBadHeadersEndCleanly) {
    SilentListener silent;
    HttpsRequestOptions options;
    options.url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/";
    {
        HttpsRequest abandoned(options);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(abandoned.Poll());
        // The request changes owner while still in flight, and both objects are destroyed at the
        // end of this block without having finished. Neither the move nor the destruction may
        // depend on a completed request.
        HttpsRequest moved = std::move(abandoned);
        EXPECT_FALSE(moved.Finished());
    }
    // The CR LF inside the value would end this header and begin a second one on the wire, so such
    // a value must not be sent.
    options.headers = {{"X-Bad", "one\r\nInjected: two"}};
    HttpsRequest refused(options);
    // Finished without a single Poll(): the headers are checked during construction, and the
    // response can be read at once.
    EXPECT_TRUE(refused.Finished());
    EXPECT_EQ(refused.Response().status, 0);
    EXPECT_EQ(refused.Response().error, "bad request header \"X-Bad\"");
}

TEST(HttpsRequestFailureTest, NoServiceAtThePortIsUnreachable) {
    uint16_t port = 0;
    {
        // The listener lives only in this block. It has to be gone before the request starts, or
        // the connection would succeed and the test would meet a silent server instead of a closed
        // port.
        SilentListener probe;  // a port that was just free, closed again
        port = probe.Port();
    }
    HttpsRequestOptions options;
    options.url = "https://127.0.0.1:" + std::to_string(port) + "/v1/profile";
    const HttpsResponse response = RunRequest(options);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
}

}  // namespace
}  // namespace eng
