#pragma once
// The network object's session: the replication layer's session with its UDP link, owned by the
// object so that it lives and dies with the scene. The game starts it in one role or another
// through GameNetwork; the frame loop's replication system drives it. The scene goes before the
// engine's systems at shutdown, so the object sees the goodbyes off itself.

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

protected:
    // A session still running says goodbye before it goes, for at most its linger time, so that
    // the peers learn of the end at once rather than by timing out.
    void OnDestroy() override;

private:
    std::unique_ptr<eng::NetSession> m_Session;
};

}  // namespace qm
