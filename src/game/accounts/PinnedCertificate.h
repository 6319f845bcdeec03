#pragma once
// The account service's certificate, pinned: a request that carries a pin accepts only a server
// whose certificate has exactly that SHA-256 digest, in place of the usual chain of trust.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class PinnedCertificate {
public:
    explicit PinnedCertificate(std::string_view pin) : m_Pin(Normalize(pin)) {}

    // The pin as it is compared: without ":" or spaces, trimmed and in lower case, so that a
    // digest copied from a certificate viewer ("AB:CD:...") matches one written plainly.
    static std::string Normalize(std::string_view pin);

    // True only for a certificate with bytes, against a pin that is set, whose digest written in
    // lower-case hexadecimal equals the pin.
    bool ValidateCertificate(std::span<const uint8_t> certificate) const;

    const std::string& Pin() const { return m_Pin; }

private:
    std::string m_Pin;
};

}  // namespace qm
