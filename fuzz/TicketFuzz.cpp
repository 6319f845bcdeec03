// Join tickets as a room checks them. An input whose first byte is even is a ticket text as a
// client would hand it; an odd one is the payload's JSON, signed here with the room's key so that
// the reading behind the signature is reached too. A ticket either holds or is refused with a
// reason; one that holds reads the same after being signed again, and admits its account once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/system/ProcessState.h"
#include "game/accounts/JoinTicket.h"
#include "game/accounts/ServerAccounts.h"
#include "game/config/GameConfig.h"
#include "support/FuzzCheck.h"

namespace {

constexpr std::string_view k_Key = "fuzzing-room-key";
constexpr int64_t k_Now = 1'800'000'000;  // Unix s: every run judges expiry against the same moment
constexpr uint64_t k_Client = 7;

bool Setup() {
    eng::SetProcessArguments({"quillmarch", "-serverKey", std::string(k_Key)});
    qm::GameConfig::SetInstance(qm::GameConfig::CreateDefault());
    return true;
}

std::string SignedText(std::string_view json) {
    const std::string part = qm::JoinTicket::Base64Url({reinterpret_cast<const uint8_t*>(json.data()), json.size()});
    return part + "." + qm::JoinTicket::Base64Url(qm::JoinTicket::Mac(k_Key, part));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    QM_FUZZ_CHECK(ready);
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string ticket = (data[0] & 1) != 0 ? SignedText(rest) : std::string(rest);

    const qm::TicketCheck check = qm::JoinTicket::Verify(ticket, k_Key, k_Now);
    QM_FUZZ_CHECK(check.Ok() == check.error.empty());
    if (check.Ok()) {
        const qm::TicketCheck again = qm::JoinTicket::Verify(qm::JoinTicket::Sign(*check.payload, k_Key), k_Key, k_Now);
        QM_FUZZ_CHECK(again.Ok());
        QM_FUZZ_CHECK(qm::RecordToJson(*again.payload) == qm::RecordToJson(*check.payload));
    }

    const std::optional<std::string> refusal = qm::ServerAccounts::Admit(k_Client, ticket, k_Now);
    QM_FUZZ_CHECK(!refusal || !refusal->empty());
    QM_FUZZ_CHECK(refusal.has_value() == !qm::ServerAccounts::TryGet(k_Client).has_value());
    if (!refusal) {
        QM_FUZZ_CHECK(check.Ok());
        // The same ticket twice is refused: its nonce is spent, or its account is in already.
        QM_FUZZ_CHECK(qm::ServerAccounts::Admit(k_Client + 1, ticket, k_Now).has_value());
    }
    qm::ServerAccounts::Clear();
    return 0;
}
