#pragma once
// The base of every networked component. It sits on a spawnable object (the root that carries the
// NetEntity, or any object below it) and carries network variables and remote calls, which
// register themselves with it in declaration order. The layer tells it when the object spawns and
// despawns on this peer and when this peer gains or loses the object's ownership.

#include <vector>

#include "engine/replication/NetTypes.h"
#include "engine/scene/Component.h"

namespace eng {

class NetSession;
class NetEntity;
class NetVarBase;
class NetCallBase;

class NetComponent : public Component {
public:
    NetComponent() = default;
    ~NetComponent() override = default;

    // The object this component belongs to, once it has been made by a session; nullptr before.
    NetEntity* Entity() const { return m_Entity; }
    // The session the object lives in, or nullptr.
    NetSession* Session() const;

    bool IsSpawned() const;
    // This peer owns the object (the server owns what no client owns).
    bool IsOwner() const;
    bool IsServer() const;
    bool IsClient() const;
    bool IsHost() const;
    ClientId OwnerClientId() const;
    NetObjectId NetId() const;
    // Inside a remote call's handler: the peer that made the call, as its connection shows it.
    ClientId CallSender() const;

protected:
    // After the object has spawned on this peer, its variables already in place.
    virtual void OnSpawned() {}
    // Before the object leaves this peer; it is destroyed afterwards unless the server kept it.
    virtual void OnDespawned() {}
    virtual void OnOwnershipGained() {}
    virtual void OnOwnershipLost() {}

private:
    friend class NetSession;
    friend class NetEntity;
    friend class NetVarBase;
    friend class NetCallBase;

    NetEntity* m_Entity = nullptr;
    uint8_t m_Index = 0;  // place among the object's components, the same on every peer
    std::vector<NetVarBase*> m_Variables;
    std::vector<NetCallBase*> m_Calls;
};

}  // namespace eng
