#pragma once
// The base of every networked component. It sits on a spawnable object (one with a NetworkObject at
// its root, itself or a child) and carries the object's network variables and remote calls, which
// register themselves with it in declaration order. The layer tells it when the object spawns and
// despawns on this peer and when this peer gains or loses the object's ownership.

#include <vector>

#include "engine/replication/NetTypes.h"
#include "engine/scene/Component.h"

namespace eng {

class NetworkManager;
class NetworkObject;
class NetworkVariableBase;
class NetworkRpcBase;

class NetworkBehaviour : public Component {
public:
    NetworkBehaviour() = default;
    ~NetworkBehaviour() override = default;

    // The object this behaviour belongs to, once it has been made by a manager; nullptr before.
    NetworkObject* NetObject() const { return m_NetObject; }
    // The manager of the session the object lives in, or nullptr.
    NetworkManager* Manager() const;

    bool IsSpawned() const;
    // This peer owns the object (the server owns what no client owns).
    bool IsOwner() const;
    bool IsServer() const;
    bool IsClient() const;
    bool IsHost() const;
    ClientId OwnerClientId() const;
    NetObjectId NetworkObjectId() const;
    // Inside a remote call's handler: the peer that made the call, as its connection shows it.
    ClientId RpcSender() const;

protected:
    // After the object has spawned on this peer, its variables already in place.
    virtual void OnNetworkSpawn() {}
    // Before the object leaves this peer; it is destroyed afterwards unless the server kept it.
    virtual void OnNetworkDespawn() {}
    virtual void OnGainedOwnership() {}
    virtual void OnLostOwnership() {}

private:
    friend class NetworkManager;
    friend class NetworkObject;
    friend class NetworkVariableBase;
    friend class NetworkRpcBase;

    NetworkObject* m_NetObject = nullptr;
    uint8_t m_Index = 0;  // place among the object's behaviours, the same on every peer
    std::vector<NetworkVariableBase*> m_Variables;
    std::vector<NetworkRpcBase*> m_Rpcs;
};

}  // namespace eng
