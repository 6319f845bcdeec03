// Checking join tickets, as a room's connection approval does for every client that knocks: a
// real ticket once per join, and forged ones as fast as anyone cares to send them.

#include <benchmark/benchmark.h>

#include "game/accounts/JoinTicket.h"
#include "game/accounts/ServerAccounts.h"

namespace {

constexpr std::string_view k_Key = "room-key-of-a-sensible-length-0123456789";
constexpr int64_t k_Now = 1'700'000'000;  // Unix s

qm::TicketPayload Payload() {
    qm::TicketPayload payload;
    payload.acc = "5f0c9a2e4b7d41e3a9c8f6b2d1e0a7c4";
    payload.name = "Ada of the North";
    payload.pri = "axe";
    payload.sec = "shield";
    payload.owned = {"sword", "shield", "axe", "mace", "spear", "bow", "crossbow"};
    payload.body = "female";
    payload.exp = k_Now + 120;
    payload.nonce = "9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a";
    return payload;
}

void BM_VerifyTicket(benchmark::State& state) {
    const std::string ticket = qm::JoinTicket::Sign(Payload(), k_Key);
    int failures = 0;
    for (auto _ : state) {
        const qm::TicketCheck check = qm::JoinTicket::Verify(ticket, k_Key, k_Now);
        if (!check.Ok() || check.payload->owned.size() != 7) ++failures;
        benchmark::DoNotOptimize(check);
    }
    if (failures != 0) state.SkipWithError("a good ticket was refused");
    state.counters["ticketBytes"] = static_cast<double>(ticket.size());
}
BENCHMARK(BM_VerifyTicket);

// A forged ticket of the longest allowed size is refused at its signature, before its payload
// is ever read.
void BM_RefuseForgedTicket(benchmark::State& state) {
    qm::TicketPayload payload = Payload();
    while (qm::JoinTicket::Sign(payload, k_Key).size() + 4 <= qm::JoinTicket::k_MaxLength) payload.name += "xxx";
    const std::string forged = qm::JoinTicket::Sign(payload, "not-the-key");
    int wrong = 0;
    for (auto _ : state) {
        const qm::TicketCheck check = qm::JoinTicket::Verify(forged, k_Key, k_Now);
        if (check.Ok() || check.error != "bad signature") ++wrong;
        benchmark::DoNotOptimize(check);
    }
    if (wrong != 0) state.SkipWithError("a forged ticket was not refused for its signature");
    state.counters["ticketBytes"] = static_cast<double>(forged.size());
}
BENCHMARK(BM_RefuseForgedTicket);

}  // namespace
