// Requests as the account service reads them: its routes and store, in this process, over plain
// HTTP on loopback, with one device signed in. The first byte of an input picks the path, the
// rest is the body, sent with that device's token or signed with the server key as the path asks,
// so that the handlers read it. A hostile body is refused as the client's fault, never as a
// failure of the service, and the signed-in account is still there afterwards.

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "AccountRoutes.h"
#include "AccountStore.h"
#include "engine/net/Crypto.h"
#include "support/AccountServiceProcess.h"
#include "support/FuzzCheck.h"

namespace {

using Json = nlohmann::json;

constexpr std::string_view k_Key = "fuzzing-service-key";
constexpr int k_ServerError = 500;  // HTTP statuses from here on are the service's own fault

struct Path {
    const char* method;
    const char* path;
    bool signedByRoom;
};
constexpr Path k_Paths[] = {
    {"POST", "/v1/auth/device", false},     {"GET", "/v1/catalog", false},       {"GET", "/v1/profile", false},
    {"POST", "/v1/profile/onboard", false}, {"POST", "/v1/profile/body", false}, {"POST", "/v1/shop/buy", false},
    {"POST", "/v1/loadout", false},         {"POST", "/v1/match/ticket", false}, {"POST", "/v1/server/kill", true},
    {"POST", "/v1/server/violation", true}, {"POST", "/v1/server/report", true}, {"POST", "/v1/server/event", true},
};

int64_t UnixNow() { return static_cast<int64_t>(std::time(nullptr)); }

class Service {
public:
    Service() : m_Store(m_Folder.Path() / "accounts.sqlite") {
        QM_FUZZ_CHECK(m_Store.Open());
        qm::accounts::RegisterAccountRoutes(m_Server, m_Store, {std::string(k_Key), UnixNow});
        const int port = m_Server.bind_to_any_port("127.0.0.1");
        QM_FUZZ_CHECK(port > 0);
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        while (!m_Server.is_running()) std::this_thread::yield();
        m_Client = std::make_unique<httplib::Client>("127.0.0.1", port);
        Json device;
        device["deviceId"] = "fuzzing-device";
        device["secret"] = std::string(64, 'a');
        const httplib::Result signIn = m_Client->Post("/v1/auth/device", device.dump(), "application/json");
        QM_FUZZ_CHECK(signIn && signIn->status == 200);
        const Json answer = Json::parse(signIn->body);
        m_Token = answer.at("token").get<std::string>();
        m_Account = answer.at("profile").at("accountId").get<std::string>();
    }
    ~Service() {
        m_Server.stop();
        m_Thread.join();
    }

    int Send(const Path& path, const std::string& body) {
        httplib::Headers headers;
        if (path.signedByRoom) {
            const std::string stamp = std::to_string(UnixNow());
            headers.emplace("X-QM-Timestamp", stamp);
            headers.emplace("X-QM-Signature", eng::Hex(eng::HmacSha256(k_Key, stamp + "." + body)));
        } else {
            headers.emplace("Authorization", "Bearer " + m_Token);
        }
        const httplib::Result result = std::string_view(path.method) == "GET"
                                           ? m_Client->Get(path.path, headers)
                                           : m_Client->Post(path.path, headers, body, "application/json");
        QM_FUZZ_CHECK(result);
        return result->status;
    }

    bool AccountKept() { return m_Store.Load(m_Account, UnixNow()).has_value(); }

private:
    eng::test::TemporaryFolder m_Folder;
    qm::accounts::AccountStore m_Store;
    httplib::Server m_Server;
    std::thread m_Thread;
    std::unique_ptr<httplib::Client> m_Client;
    std::string m_Token;
    std::string m_Account;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Service service;
    if (size == 0) return 0;
    const Path& path = k_Paths[data[0] % std::size(k_Paths)];
    const int status = service.Send(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    QM_FUZZ_CHECK(status < k_ServerError);
    QM_FUZZ_CHECK(service.AccountKept());
    return 0;
}
