#pragma once
// The account service's certificate, pinned: a request that carries a pin accepts only a server
// whose certificate has exactly that SHA-256 digest, in place of the usual chain of trust. The
// request compares the digest during the handshake; here the pin is only put into the form that
// comparison expects.

#include <string>
#include <string_view>

namespace qm {

class PinnedCertificate {
public:
    // The pin as it is compared: without ":" or spaces, trimmed and in lower case, so that a
    // digest copied from a certificate viewer ("AB:CD:...") matches one written plainly.
    static std::string Normalize(std::string_view pin);
};

}  // namespace qm
