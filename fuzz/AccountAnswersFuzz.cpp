// The account service's answers as the program reads them: each input is an answer's body, taken
// with the status its first two bytes give and read as every record the program expects back.
// A failed answer always carries a reason; a record that reads writes out as JSON that reads back
// to the very same record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/HttpsRequest.h"
#include "game/accounts/AccountRecords.h"
#include "game/accounts/BackendClient.h"
#include "support/FuzzCheck.h"

namespace {

template <class Record>
void ReadsBackTheSame(std::string_view body) {
    const std::optional<Record> record = qm::BackendClient::Parse<Record>(body);
    if (!record) return;
    const std::string written = qm::RecordToJson(*record);
    const std::optional<Record> again = qm::BackendClient::Parse<Record>(written);
    QM_FUZZ_CHECK(again.has_value());
    QM_FUZZ_CHECK(qm::RecordToJson(*again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    eng::HttpsResponse answer;
    answer.status = data[0] | (data[1] << 8);
    answer.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    const qm::BackendResponse response = qm::BackendClient::ReadAnswer(answer);
    QM_FUZZ_CHECK(response.status == answer.status);
    QM_FUZZ_CHECK(response.Ok() || !response.ErrorText().empty());

    const std::string_view body = answer.body;
    ReadsBackTheSame<qm::ErrorDto>(body);
    ReadsBackTheSame<qm::AuthResponse>(body);
    ReadsBackTheSame<qm::ProfileResponse>(body);
    ReadsBackTheSame<qm::TicketResponse>(body);
    ReadsBackTheSame<qm::CatalogResponse>(body);
    ReadsBackTheSame<qm::KillResponse>(body);
    ReadsBackTheSame<qm::ViolationResponse>(body);
    ReadsBackTheSame<qm::ReportResponse>(body);
    return 0;
}
