#pragma once
// The one way the program talks to the account service: a JSON body sent to a path under the
// configured base URL, the answer handed back as a BackendResponse. The client's account service
// sends its bearer token; a room's server sends none and signs each post with the server key.
// Each request is a routine that its owner starts and the frame loop resumes; it ends with the
// owner, and nothing is ever thrown: every outcome reaches the completion as a response.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/HttpsRequest.h"
#include "engine/scene/Routine.h"
#include "game/accounts/AccountRecords.h"

namespace qm {

struct BackendResponse {
    // From this status on the fault is the service's own, so a post that must land is tried again.
    static constexpr int64_t k_FirstServerError = 500;
    static constexpr size_t k_LoggedBodyStart = 48;  // bytes of an unreadable body a log line shows

    int64_t status = 0;  // the HTTP status; 0 when no HTTP answer came
    std::string body;    // the answer's text, empty when it had none
    std::string error;   // empty on success, else why the request failed

    bool Ok() const { return status >= 200 && status <= 299; }
    bool Unreachable() const { return status == 0; }
    bool Status401() const { return status == 401; }
    // No answer at all, or one the service failed to give: worth another try later.
    bool ServiceFailed() const { return Unreachable() || status >= k_FirstServerError; }
    // Why the request failed, for a log line: the transport's reason, else the status and the body.
    std::string ErrorText() const;
    // Why an answer could not be used, for a log line: ErrorText for a failure; for a success whose
    // body could not be read, its length and a short start of it with anything unprintable shown as
    // '.', so that a service gone astray cannot fill the log or write control bytes into it.
    std::string UnusableText() const;
};

class BackendClient {
public:
    using Done = std::function<void(const BackendResponse&)>;

    static constexpr int k_DefaultTimeout = 10;  // s for a whole request
    static constexpr std::string_view k_NoBaseUrl = "no backend URL configured";

    // Either may be empty: without a base URL every request fails at once, without a pin the
    // ordinary certificate validation applies.
    BackendClient(std::string_view baseUrl, std::string_view pin);

    const std::string& BaseUrl() const { return m_BaseUrl; }
    const std::string& Pin() const { return m_Pin; }
    const std::string& Token() const { return m_Token; }
    void SetToken(std::string token) { m_Token = std::move(token); }
    int TimeoutSeconds() const { return m_TimeoutSeconds; }
    void SetTimeoutSeconds(int seconds) { m_TimeoutSeconds = seconds; }
    bool Configured() const { return !m_BaseUrl.empty(); }

    // One request; `done` (if given) is called exactly once with its outcome, unless the routine
    // is stopped first. The request is made up from this client's settings when Send is called,
    // so the routine holds nothing of the client and may outlive it. `method` is "GET" or "POST",
    // `path` begins with "/". With a server key the request carries a timestamp and a signature.
    eng::Routine Send(std::string_view method, std::string_view path, std::optional<std::string> json, Done done,
                      std::string_view serverKey = {}) const;

    // The request Send makes, with the timestamp of its signature given.
    eng::HttpsRequestOptions RequestFor(std::string_view method, std::string_view path,
                                        const std::optional<std::string>& json, std::string_view serverKey,
                                        int64_t unixNow) const;

    // A completion that keeps the answer in `response`, for a routine that waits on Send.
    static Done Into(BackendResponse& response) {
        return [&response](const BackendResponse& answer) { response = answer; };
    }

    // The answer of a finished request as the callers see it: an error status takes the
    // service's own error text when its body carries one.
    static BackendResponse ReadAnswer(const eng::HttpsResponse& answer);

    // A record read from an answer's body; none when the body is empty or unreadable.
    template <class T>
    static std::optional<T> Parse(std::string_view json) {
        return RecordFromJson<T>(json);
    }

private:
    std::string m_BaseUrl;
    std::string m_Pin;
    std::string m_Token;
    int m_TimeoutSeconds = k_DefaultTimeout;
};

}  // namespace qm
