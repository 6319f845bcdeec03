/*
 * Packs the three join fields into bytes and splits them again, with both directions relying on
 * the same field order and on the bar as the only separator.
 */
#include "game/session/ConnectionPayload.h"

#include <algorithm>

namespace qm {

std::vector<uint8_t> BuildConnectionPayload(std::string_view protocol, std::string_view password,
                                            std::string_view ticket) {
    std::string text;
    text.reserve(protocol.size() + password.size() + ticket.size() + 2);
    text.append(protocol);
    text.push_back('|');
    // A bar left in here would end the password early on reading and push its tail into the
    // ticket. "a|b" travels as "ab".
    std::copy_if(password.begin(), password.end(), std::back_inserter(text), [](char c) { return c != '|'; });
    text.push_back('|');
    text.append(ticket);
    return {text.begin(), text.end()};
}

ConnectionFields ReadConnectionPayload(std::span<const uint8_t> payload) {
    ConnectionFields fields;
    if (payload.size() > k_MaxConnectionPayloadBytes) return fields;
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    std::string* const targets[] = {&fields.protocol, &fields.password, &fields.ticket};
    size_t start = 0;
    for (std::string* target : targets) {
        if (start > text.size()) break;
        const size_t bar = text.find('|', start);
        const size_t end = bar == std::string_view::npos ? text.size() : bar;
        target->assign(text.substr(start, end - start));
        if (bar == std::string_view::npos) break;
        // After a closing bar, start equals the text's length, which is still a valid position:
        // "p|w|" gives "p", "w" and an empty ticket.
        start = bar + 1;
    }
    return fields;
}

}  // namespace qm
