#pragma once
// The twelve paths of the account service, answered from the store. Client paths need a bearer
// token from the device sign-in; server paths need a fresh signature made with the server key.

#include <cstdint>
#include <functional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qm::accounts {

class AccountStore;

struct RouteSettings {
    std::string serverKey;           // empty: tickets and server posts are refused
    std::function<int64_t()> clock;  // Unix seconds
};

void RegisterAccountRoutes(httplib::Server& server, AccountStore& store, RouteSettings settings);

// The log line of one answered request: method, path and status, never a header or a body.
std::string LoggedRequest(const httplib::Request& req, const httplib::Response& res);

}  // namespace qm::accounts
