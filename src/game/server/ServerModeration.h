#pragma once
// The server's moderation desk. It acts on the flag and kick verdicts of the refusal scoring: logs
// them, removes kicked players with a reason they can read, and records each verdict of a signed-in
// player as a violation with the account service, which may answer that the account is now banned.
// It takes one player's report of another, with a cooldown, and notes joins and leaves. Posts are
// signed with the server key and skipped without one; they run as routines and never block play.
//
// Removals are carried out at the desk's own late-frame step, never inside the call that decided
// them, so that a kick decided in the middle of a pass over players or hits removes nothing under
// that pass.
//
// Sources: ServerModeration.cpp (instance, verdicts, removals), ServerModerationPosts.cpp (violation,
// report and note routines), ServerModerationReports.cpp (player reports).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/replication/NetTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "game/accounts/AccountRecords.h"
#include "game/accounts/BackendEndpoint.h"
#include "game/server/rulings/ModerationRules.h"
#include "game/server/validation/CheatMonitor.h"

namespace qm {

class NetworkPlayer;

class ServerModeration final : public eng::Component {
public:
    static constexpr const char* k_ObjectName = "ServerModeration";
    static constexpr std::string_view k_ViolationPath = "/v1/server/violation";
    static constexpr std::string_view k_ReportPath = "/v1/server/report";
    static constexpr std::string_view k_EventPath = "/v1/server/event";

    // Made on first use, on its own object that outlives scene changes.
    static ServerModeration& Instance();
    static ServerModeration* Existing() { return s_Instance; }
    // A scene dropped without its callbacks (as tests do) must not leave the desk behind.
    static void ForgetInstance() { s_Instance = nullptr; }
    // The shard this server serves, 0 without the network bootstrap.
    static int32_t Shard();

    // A flag or kick verdict of that player's refusal scoring.
    void Act(NetworkPlayer& player, const CheatMonitor& monitor, const CheatVerdict& verdict);
    // One player's report of another; the caller answers the reporter with the outcome.
    ReportOutcome PlayerReport(NetworkPlayer* reporter, uint64_t targetObjectId);
    // A join or leave note for a signed-in client.
    void Note(std::string_view category, std::string_view kind, eng::ClientId client, std::string_view text);
    // A client's connection ended: its marks go.
    void Forget(eng::ClientId client);

    int32_t Flags() const { return m_Flags; }
    int32_t Kicks() const { return m_Kicks; }
    int32_t Reports() const { return m_Reports; }
    const std::string& LastAction() const { return m_LastAction; }

protected:
    void OnDestroy() override;
    // Carries out the removals decided since the last frame.
    void OnLateFrame() override;

private:
    eng::Routine Violation(std::string account, std::string kind, std::string detail, int points, bool kicked,
                           int attempt);
    eng::Routine SendReport(ReportRequest request);
    eng::Routine SendNote(ServerEventRequest request);
    // The backend client and the key, made together on first use.
    const ServerBackend& Backend();
    // Queues the removal of a client with the reason it reads.
    void Remove(eng::ClientId client, std::string reason);

    static inline ServerModeration* s_Instance = nullptr;

    std::set<eng::ClientId> m_Kicked;
    std::map<eng::ClientId, double> m_LastReport;  // unscaled s of the client's last accepted report
    std::optional<ServerBackend> m_Backend;
    std::vector<std::pair<eng::ClientId, std::string>> m_PendingRemovals;
    int32_t m_Flags = 0;
    int32_t m_Kicks = 0;
    int32_t m_Reports = 0;
    std::string m_LastAction;
};

}  // namespace qm
