#include "game/accounts/BackendClient.h"

#include <fmt/format.h>

#include "game/accounts/JoinTicket.h"
#include "game/accounts/PinnedCertificate.h"

namespace qm {
namespace {

bool StartsWithHttps(std::string_view url) {
    constexpr std::string_view k_Https = "https";
    if (url.size() < k_Https.size()) return false;
    for (size_t i = 0; i < k_Https.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != k_Https[i]) return false;
    }
    return true;
}

// Free of the client, so that a request in flight never reaches back into its owner.
eng::Routine Transfer(std::optional<eng::HttpsRequestOptions> options, BackendClient::Done done) {
    if (!options) {
        BackendResponse response;
        response.error = std::string(BackendClient::k_NoBaseUrl);
        if (done) done(response);
        co_return;
    }
    // Destroying the request with the routine aborts the transfer.
    eng::HttpsRequest request(std::move(*options));
    while (!request.Poll()) co_await eng::NextFrame();
    const BackendResponse response = BackendClient::ReadAnswer(request.Response());
    if (done) done(response);
}

}  // namespace

std::string BackendResponse::ErrorText() const {
    if (!error.empty()) return error;
    return fmt::format("HTTP {0}: {1}", status, body);
}

std::string BackendResponse::UnusableText() const {
    if (!Ok()) return ErrorText();
    std::string start = body.substr(0, k_LoggedBodyStart);
    for (char& c : start) {
        if (c < ' ' || c > '~') c = '.';
    }
    return fmt::format("unreadable answer ({0} bytes): {1}{2}", body.size(), start,
                       body.size() > k_LoggedBodyStart ? "..." : "");
}

BackendClient::BackendClient(std::string_view baseUrl, std::string_view pin)
    : m_BaseUrl(baseUrl), m_Pin(PinnedCertificate::Normalize(pin)) {
    while (!m_BaseUrl.empty() && m_BaseUrl.back() == '/') m_BaseUrl.pop_back();
}

eng::HttpsRequestOptions BackendClient::RequestFor(std::string_view method, std::string_view path,
                                                   const std::optional<std::string>& json, std::string_view serverKey,
                                                   int64_t unixNow) const {
    eng::HttpsRequestOptions options;
    options.method = std::string(method);
    options.url = m_BaseUrl + std::string(path);
    options.timeoutSeconds = m_TimeoutSeconds;
    const bool sendsBody = method != "GET";
    if (sendsBody) {
        options.body = json.value_or(std::string());
        options.headers.emplace_back("Content-Type", "application/json");
    }
    // Without https there is no certificate to pin, and the request goes as any other would.
    if (!m_Pin.empty() && StartsWithHttps(m_BaseUrl)) options.pinSha256 = m_Pin;
    if (!m_Token.empty()) options.headers.emplace_back("Authorization", "Bearer " + m_Token);
    if (!serverKey.empty()) {
        // The signature covers the body exactly as it goes out, so the service can check it
        // against the bytes it received.
        const std::string stamp = std::to_string(unixNow);
        const std::string signature = JoinTicket::Hex(JoinTicket::Mac(serverKey, stamp + "." + options.body));
        options.headers.emplace_back("X-QM-Timestamp", stamp);
        options.headers.emplace_back("X-QM-Signature", signature);
    }
    return options;
}

eng::Routine BackendClient::Send(std::string_view method, std::string_view path, std::optional<std::string> json,
                                 Done done, std::string_view serverKey) const {
    std::optional<eng::HttpsRequestOptions> options;
    if (Configured()) options = RequestFor(method, path, json, serverKey, JoinTicket::UnixNow());
    return Transfer(std::move(options), std::move(done));
}

BackendResponse BackendClient::ReadAnswer(const eng::HttpsResponse& answer) {
    BackendResponse response;
    response.status = answer.status;
    response.body = answer.body;
    if (answer.Unreachable() || !answer.error.empty()) {
        // No connection, a time-out, a refused certificate or an answer that could not be taken.
        response.status = 0;
        response.error = answer.error.empty() ? answer.ErrorText() : answer.error;
        return response;
    }
    if (!answer.Ok()) {
        const std::optional<ErrorDto> said = Parse<ErrorDto>(answer.body);
        response.error = said && !said->error.empty() ? said->error : answer.ErrorText();
    }
    return response;
}

}  // namespace qm
