#include "game/accounts/PinnedCertificate.h"

namespace qm {
namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string PinnedCertificate::Normalize(std::string_view pin) {
    std::string kept;
    kept.reserve(pin.size());
    for (const char c : pin) {
        if (c != ':' && c != ' ') kept.push_back(c);
    }
    size_t first = 0;
    while (first < kept.size() && IsWhiteSpace(kept[first])) ++first;
    size_t last = kept.size();
    while (last > first && IsWhiteSpace(kept[last - 1])) --last;
    std::string normal = kept.substr(first, last - first);
    // ASCII only: a digest is hexadecimal, and a byte of another character must stay as it is.
    for (char& c : normal) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return normal;
}

}  // namespace qm
