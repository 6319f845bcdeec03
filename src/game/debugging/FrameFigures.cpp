/*
 * Feeds game state into the per-frame cost record. Install starts the output file named on the
 * command line and registers the system, and from then on each late frame adds the current counts
 * and traffic totals to eng::FrameCost by name.
 */
#include "game/debugging/FrameFigures.h"

#include <memory>
#include <string>

#include "engine/replication/NetSession.h"
#include "engine/scene/Application.h"
#include "engine/scene/FrameCost.h"
#include "game/core/CommandLine.h"
#include "game/gore/Corpse.h"
#include "game/gore/GoreFX.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/GameNetwork.h"

namespace qm {

void FrameFigures::Install() {
    const std::string file = CommandLine::Get(k_Option, "");
    // Without the option, or when the file cannot be started, no system is added and nothing is
    // counted per frame.
    if (file.empty() || !eng::FrameCost::WriteTo(file)) return;
    eng::Application::AddSystem(std::make_unique<FrameFigures>());
}

void FrameFigures::OnLateFrame() {
    int64_t humans = 0;
    for (const NetworkPlayer* player : NetworkPlayer::All()) {
        if (player && !player->IsBot.Value()) ++humans;
    }
    eng::FrameCost::Note("players", humans);
    eng::FrameCost::Note("corpses", Corpse::Count());
    eng::FrameCost::Note("gibs", GoreFX::GibCount());
    eng::FrameCost::Note("pieces", GoreFX::PieceCount());
    const GoreFX* gore = GoreFX::Instance();
    // A missing gore instance is still noted as 0, while the three traffic notes below are left
    // out when there is no session.
    eng::FrameCost::Note("pools", gore ? static_cast<int64_t>(gore->Pools().size()) : 0);
    const GameNetwork* network = GameNetwork::Instance();
    if (const eng::NetSession* session = network ? network->Session() : nullptr) {
        const eng::NetStats& stats = session->Stats();
        eng::FrameCost::Note("record_sent", static_cast<int64_t>(stats.recordBytesSent));
        eng::FrameCost::Note("wire_sent", static_cast<int64_t>(stats.wireBytesSent));
        eng::FrameCost::Note("wire_received", static_cast<int64_t>(stats.wireBytesReceived));
    }
}

}  // namespace qm
