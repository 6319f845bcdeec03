/*
 * Registers each call with its behaviour and passes invocations on to the session's manager, which
 * does the routing.
 */
#include "engine/replication/NetworkRpc.h"

#include "engine/replication/NetworkBehaviour.h"
#include "engine/replication/NetworkManager.h"
#include "engine/system/Log.h"

namespace eng {

NetworkRpcBase::NetworkRpcBase(NetworkBehaviour* behaviour, RpcTarget target, Delivery delivery)
    : m_Behaviour(behaviour), m_Target(target), m_Delivery(delivery) {
    // The position in this list becomes the call's index in Bind, so declaration order matters.
    m_Behaviour->m_Rpcs.push_back(this);
}

void NetworkRpcBase::Route(std::vector<uint8_t> arguments, std::span<const ClientId> clients) const {
    NetworkManager* manager = m_Behaviour->Manager();
    if (!manager) {
        LogWarning("A remote call on an object outside any session was dropped");
        return;
    }
    // Only a warning: the call still goes out to its usual target.
    if (!clients.empty() && m_Target != RpcTarget::List) {
        LogWarning("Clients were named for a call that is not sent to a list; they are ignored");
    }
    manager->RouteCall(*this, std::move(arguments), clients);
}

}  // namespace eng
