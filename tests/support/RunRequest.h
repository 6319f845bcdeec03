#pragma once
// Drives an HTTPS request to its end the way the frame loop would, one poll at a time, with a
// short pause between polls so that a test does not spin a core.

#include <chrono>
#include <thread>

#include "engine/net/HttpsRequest.h"

namespace eng::test {

inline HttpsResponse RunRequest(HttpsRequestOptions options, double deadlineSeconds = 30) {
    HttpsRequest request(std::move(options));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    while (!request.Poll() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HttpsResponse response = request.Response();
    if (!request.Finished()) response.error = "the test's deadline passed";
    return response;
}

}  // namespace eng::test
