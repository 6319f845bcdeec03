/*
 * Runs one HTTP or HTTPS transfer through libcurl's multi interface, so that a call does only the
 * work that is ready. The constructor fills a heap-allocated Transfer, configures its easy handle
 * and polls once; later Poll calls drive curl, which calls back into Write, Header and, for a
 * pinned request, VerifyLeaf. Those callbacks hold the Transfer's address, so it must stay put
 * while curl runs; moving the request moves only the pointer to it. A transfer ends through
 * Complete or Fail, and both set `finished`, after which Poll leaves curl alone.
 */
#include "engine/net/HttpsRequest.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>
#include <span>
#include <string_view>

#include "engine/net/Crypto.h"

namespace eng {

namespace {

// HTTP/1.1 status lines carry the reason phrase that Header reads; HTTP/2 has none.
constexpr long k_Http11 = CURL_HTTP_VERSION_1_1;
constexpr int64_t k_MillisecondsPerSecond = 1000;

// curl's global set-up has to come before the first handle; call_once makes requests started on
// several threads wait for a single run of it.
void InitialiseCurlOnce() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string HttpsResponse::ErrorText() const {
    // Status is still 0 while the transfer runs and `error` is empty then, hence the fallback
    // text.
    if (status == 0) return error.empty() ? std::string("no answer") : error;
    if (Ok()) return {};
    return reason.empty() ? fmt::format("HTTP {}", status) : fmt::format("HTTP {} {}", status, reason);
}

struct HttpsRequest::Transfer {
    HttpsRequestOptions options;
    HttpsResponse response;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool finished = false;
    bool tooLong = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The easy handle leaves the multi handle before either is cleaned up, as curl requires. The
    // header list goes last because curl keeps using it, not a copy, for as long as the transfer
    // lives.
    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    void Fail(std::string why) {
        response.status = 0;
        response.error = std::move(why);
        finished = true;
    }

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // A chunk that would pass the limit is refused whole: with a limit of 10 bytes and 8
        // stored, a chunk of 3 makes 11 and the body stays at 8. Reaching the limit exactly is
        // allowed.
        if (transfer.response.body.size() + bytes > transfer.options.maxAnswerBytes) {
            transfer.tooLong = true;
            return 0;  // curl ends the transfer with a write error
        }
        transfer.response.body.append(data, bytes);
        return bytes;
    }

    // Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found"); an interim
    // "100 Continue" is followed by the real one.
    static size_t Header(char* data, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        std::string_view line(data, bytes);
        if (StartsWith(line, "HTTP/")) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the phrase starts at 13.
            // A line without a second space clears the reason, so none is left over from an
            // interim answer.
            const size_t first = line.find(' ');
            const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
            transfer.response.reason =
                second == std::string_view::npos ? std::string() : std::string(line.substr(second + 1));
        }
        return bytes;
    }

    // Runs inside the handshake with the server's chain; only the leaf is judged, by its digest.
    static int VerifyLeaf(X509_STORE_CTX* store, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        X509* leaf = X509_STORE_CTX_get0_cert(store);
        bool matches = false;
        if (leaf) {
            // The first call only measures the DER encoding. The second writes it and advances the
            // pointer it is given, so it gets `cursor` while `der` keeps the start for hashing.
            // Hex yields lower case, so a pin in upper case never matches.
            const int length = i2d_X509(leaf, nullptr);
            if (length > 0) {
                std::vector<uint8_t> der(static_cast<size_t>(length));
                uint8_t* cursor = der.data();
                if (i2d_X509(leaf, &cursor) == length) matches = Hex(Sha256(der)) == transfer.options.pinSha256;
            }
        }
        if (!matches) {
            // The flag outlives the handshake, so that Complete can name the pin as the cause
            // instead of passing on curl's general TLS message.
            transfer.response.pinRejected = true;
            X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
        }
        return matches ? 1 : 0;
    }

    // curl calls this with the SSL_CTX of the connection it is about to open. The callback set
    // here takes the place of OpenSSL's own chain verification, so VerifyLeaf's result is the
    // whole verdict.
    static CURLcode SetUpContext(CURL*, void* context, void* self) {
        SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), &VerifyLeaf, self);
        return CURLE_OK;
    }

    // False means the request must not start. A bad header has already called Fail with its own
    // text; a failed list allocation has not, and the constructor then supplies the general
    // message.
    bool Configure() {
        const HttpsRequestOptions& o = options;
        curl_easy_setopt(easy, CURLOPT_URL, o.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, k_Http11);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::Header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        // The 64-bit constant widens the product, so 10 s becomes 10000 ms without int overflow.
        // Negative values become 0, which curl takes as no limit for the whole transfer and as its
        // built-in default for connecting.
        const long timeoutMs = static_cast<long>(std::max(o.timeoutSeconds, 0) * k_MillisecondsPerSecond);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        // A reused connection or a resumed TLS handshake would skip the certificate check.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);

        if (o.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // With the size given, a body containing zero bytes is sent whole. curl does not copy
            // POSTFIELDS, so `options.body` must stay unchanged until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(o.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, o.body.c_str());
            // Replaces only the method word; the request is still sent as a POST with its body,
            // for example for "PUT".
            if (o.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, o.method.c_str());
        }

        // curl adds a form content type to every body and an "Expect" to large ones; an empty
        // header of that name keeps them off unless the caller names its own.
        bool hasContentType = false;
        for (const auto& [name, value] : o.headers) {
            // A line break in a name or value would end the header early and start another one; a
            // colon in the name would move the point where the value begins.
            if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos) {
                Fail(fmt::format("bad request header \"{}\"", name));
                return false;
            }
            if (curl_strequal(name.c_str(), "Content-Type")) hasContentType = true;
            // The append returns null on failure and leaves the old list intact, so `headers` is
            // replaced only on success and the destructor can still free it.
            curl_slist* grown = curl_slist_append(headers, (name + ": " + value).c_str());
            if (!grown) return false;
            headers = grown;
        }
        for (const char* suppressed : {"Expect:", "Content-Type:"}) {
            if (std::string_view(suppressed) == "Content-Type:" && hasContentType) continue;
            curl_slist* grown = curl_slist_append(headers, suppressed);
            if (!grown) return false;
            headers = grown;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

        // Peer verification stays on because OpenSSL ends the handshake on VerifyLeaf's refusal
        // only in that mode.
        if (!o.pinSha256.empty()) {
            // The pin replaces the chain: loading the system's store would also stall the frame.
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Transfer::SetUpContext);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
        }
        return true;
    }

    void Complete(CURLcode result) {
        finished = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        if (result == CURLE_OK) return;
        // A status may have arrived before the failure, such as 200 ahead of a body that grew too
        // long. Setting it back to 0 makes the request count as unanswered.
        response.status = 0;
        const std::string curlText =
            errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result));
        if (response.pinRejected) {
            response.error = "server certificate does not match the pin (" + curlText + ")";
        } else if (tooLong) {
            response.error = fmt::format("answer longer than {} bytes", options.maxAnswerBytes);
        } else {
            response.error = curlText;
        }
    }
};

HttpsRequest::HttpsRequest(HttpsRequestOptions options) : m_Transfer(std::make_unique<Transfer>()) {
    InitialiseCurlOnce();
    Transfer& t = *m_Transfer;
    // The options move in before Configure runs, since curl is handed pointers into them.
    t.options = std::move(options);
    t.easy = curl_easy_init();
    t.multi = curl_multi_init();
    if (!t.easy || !t.multi) {
        t.Fail("could not start an HTTPS request");
        return;
    }
    if (!t.Configure()) {
        if (!t.finished) t.Fail("could not start an HTTPS request");
        return;
    }
    if (curl_multi_add_handle(t.multi, t.easy) != CURLM_OK) {
        t.Fail("could not start an HTTPS request");
        return;
    }
    Poll();
}

// These are defaulted here, where Transfer is a complete type, because unique_ptr needs that to
// delete it.
HttpsRequest::~HttpsRequest() = default;
HttpsRequest::HttpsRequest(HttpsRequest&&) noexcept = default;
HttpsRequest& HttpsRequest::operator=(HttpsRequest&&) noexcept = default;

bool HttpsRequest::Poll() {
    if (!m_Transfer) return true;
    Transfer& t = *m_Transfer;
    if (t.finished) return true;
    int running = 0;
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) {
        t.Fail("HTTPS transfer failed");
        return true;
    }
    int left = 0;
    // The result of a transfer comes only through this message queue; the running count does not
    // tell success from failure.
    while (CURLMsg* message = curl_multi_info_read(t.multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == t.easy) t.Complete(message->data.result);
    }
    return t.finished;
}

bool HttpsRequest::Finished() const { return !m_Transfer || m_Transfer->finished; }

const HttpsResponse& HttpsRequest::Response() const {
    // A moved-from request reports status 0 and counts as finished, so a loop waiting on it ends.
    static const HttpsResponse s_Moved{0, {}, {}, "request was moved away", false};
    return m_Transfer ? m_Transfer->response : s_Moved;
}

}  // namespace eng
