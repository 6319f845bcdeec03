/*
 * Ties a remote call to its component and passes each invocation to the component's session, which
 * does the actual routing.
 */
#include "engine/replication/NetCall.h"

#include "engine/replication/NetComponent.h"
#include "engine/replication/NetSession.h"
#include "engine/system/Log.h"

namespace eng {

NetCallBase::NetCallBase(NetComponent* component, CallTarget target, Delivery delivery)
    : m_Component(component), m_Target(target), m_Delivery(delivery) {
    // The list holds this raw address, so the call must stay where it was constructed while
    // listed.
    m_Component->m_Calls.push_back(this);
}

void NetCallBase::Route(std::vector<uint8_t> arguments, std::span<const ClientId> clients) const {
    NetSession* session = m_Component->Session();
    if (!session) {
        LogWarning("A remote call on an object outside any session was dropped");
        return;
    }
    // Only a warning: the call still goes out, with the span handed on unchanged.
    if (!clients.empty() && m_Target != CallTarget::List) {
        LogWarning("Clients were named for a call that is not sent to a list; they are ignored");
    }
    session->RouteCall(*this, std::move(arguments), clients);
}

void NetCallBase::RefuseOversize() const {
    // Outside a session there are no statistics to count in, but the warning is still logged.
    if (NetSession* session = m_Component->Session()) ++session->m_Stats.refusedLocally;
    LogWarning("Remote call {} of object {}: an argument too long to send was refused", m_Index, m_Component->NetId());
}

}  // namespace eng
