#pragma once
// The network object's session: the replication layer's session with its UDP link, owned by the
// object so that it lives and dies with the scene. The game starts it in one role or another
// through GameNetwork; the frame loop's replication system drives it.

#include <memory>

#include "engine/replication/NetSession.h"
#include "engine/scene/Component.h"

namespace qm {

class NetSessionOwner : public eng::Component {
public:
    NetSessionOwner();
    ~NetSessionOwner() override;

    eng::NetSession& Session() { return *m_Session; }
    const eng::NetSession& Session() const { return *m_Session; }

private:
    std::unique_ptr<eng::NetSession> m_Session;
};

}  // namespace qm
