#pragma once
// The root of a spawnable object: its id, its owner, the template it was made from and whether it
// goes when its owner leaves. Every template that is spawned on the network carries one on its root
// object; the session finds the object's components below it in depth-first order, which the template
// makes the same on every peer.

#include <string>
#include <vector>

#include "engine/replication/NetTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {

class NetComponent;
class NetSession;

class NetEntity final : public Component {
public:
    NetObjectId Id() const { return m_Id; }
    ClientId OwnerId() const { return m_Owner; }
    bool IsSpawned() const { return m_Spawned; }
    bool IsOwner() const;
    NetSession* Session() const { return m_Session; }
    const std::string& TemplateName() const { return m_Template; }

    // Whether the object is destroyed when its owning client leaves (the default). A kept object
    // returns to the server. Read on the server.
    bool DestroyWithOwner() const { return m_DestroyWithOwner; }
    void SetDestroyWithOwner(bool destroy) { m_DestroyWithOwner = destroy; }

    // The networked components, in the order every peer numbers them.
    std::vector<NetComponent*> NetComponents() const;

protected:
    void OnDestroy() override;

private:
    friend class NetSession;
    friend class NetVarBase;

    NetSession* m_Session = nullptr;  // not owned; the session clears it when it goes first
    std::string m_Template;
    NetObjectId m_Id = 0;
    ClientId m_Owner = k_ServerClientId;
    bool m_Spawned = false;
    bool m_Spawning = false;  // the spawn hooks are running: variables are written silently
    bool m_DestroyWithOwner = true;
    uint64_t m_SpawnOrder = 0;
    std::vector<Ref<NetComponent>> m_NetComponents;
};

}  // namespace eng
