#pragma once
// The service's TLS identity: a self-signed certificate and its key, made at the first start and
// kept in the data folder, so that the pin the clients are given stays the same across restarts.

#include <filesystem>
#include <string>

namespace qm::accounts {

struct ServiceCertificate {
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;
    std::string pin;    // SHA-256 of the certificate's DER bytes, 64 lower-case hexadecimal characters
    std::string error;  // empty on success
};

// Loads the pair from the folder, or makes it when there is no certificate yet. A certificate
// without its key, or a file that does not read, is an error: replacing it would change the pin.
ServiceCertificate LoadOrCreateCertificate(const std::filesystem::path& folder);

}  // namespace qm::accounts
