#pragma once
// One HTTP(S) request, run without blocking: the owner calls Poll once a frame until it reports
// the request finished, then reads the response. Destroying the request aborts it.
//
// A request with a pin accepts only a server whose leaf certificate's DER bytes have that SHA-256
// digest. The check runs inside the TLS handshake, so a server that fails it never receives a byte
// of the request; the usual chain and host-name checks are skipped for such a request, since the
// pin is stronger than either. Every request opens its own connection: a reused one would skip the
// handshake and with it the pin.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct HttpsRequestOptions {
    std::string method = "GET";  // "GET" sends no body; any other method sends `body`
    std::string url;
    std::string body;
    // Sent in this order, as "name: value".
    std::vector<std::pair<std::string, std::string>> headers;
    // 64 lower-case hexadecimal characters, or empty for the ordinary certificate validation.
    // Applies to TLS connections only.
    std::string pinSha256;
    int timeoutSeconds = 10;                  // s, for the whole request, connection included
    size_t maxAnswerBytes = size_t{4} << 20;  // bytes; a longer answer fails the request
};

struct HttpsResponse {
    int64_t status = 0;        // the HTTP status code; 0 when no HTTP answer came
    std::string reason;        // the status line's reason phrase, e.g. "Not Found"
    std::string body;          // what was downloaded, also when the request failed part way
    std::string error;         // why no answer came (connection, time-out, pin, ...); empty otherwise
    bool pinRejected = false;  // the server's certificate did not match the pin

    bool Ok() const { return status >= 200 && status <= 299; }
    bool Unreachable() const { return status == 0; }
    // `error` when no answer came; for an answer outside 200 to 299 "HTTP 404 Not Found" and the
    // like; empty for a success.
    std::string ErrorText() const;
};

class HttpsRequest {
public:
    // Starts the request. A request that cannot even start (bad options, no memory) is finished at
    // once with status 0 and the reason in `error`.
    explicit HttpsRequest(HttpsRequestOptions options);
    ~HttpsRequest();
    HttpsRequest(HttpsRequest&&) noexcept;
    HttpsRequest& operator=(HttpsRequest&&) noexcept;
    HttpsRequest(const HttpsRequest&) = delete;
    HttpsRequest& operator=(const HttpsRequest&) = delete;

    // Moves the transfer on as far as it can go without waiting; true once it has finished.
    bool Poll();
    bool Finished() const;
    // The answer; complete once Finished.
    const HttpsResponse& Response() const;

private:
    struct Transfer;
    std::unique_ptr<Transfer> m_Transfer;
};

}  // namespace eng
