// Spawning, despawning and ownership of networked objects.

#include <algorithm>

#include "engine/replication/NetMessages.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetworkBehaviour.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkRpc.h"
#include "engine/replication/NetworkVariable.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"

namespace eng {

namespace {
// Counts and indices travel as single bytes, so 255 is the most that fits: the indices then run
// from 0 to 254 and the count byte holds 255, while a count of 256 would be cast to 0.
constexpr size_t k_MaxPerObject = 255;  // behaviours of an object, variables or calls of a behaviour
}  // namespace

// Makes the copy and binds it to this session, but leaves it unspawned: it has no entry in
// m_Objects and clients hear nothing until Spawn is called. The caller can therefore fill in
// variables first, since CanWrite allows any write before the spawn.
NetworkObject* NetworkManager::Instantiate(std::string_view templateName, Vec3 position, const Quat& rotation) {
    if (!IsServer()) {
        LogWarning("Only the server makes networked objects ('{}' refused)", templateName);
        return nullptr;
    }
    GameObject* root = Templates::Instantiate(templateName, position, rotation);
    if (!root) return nullptr;
    NetworkObject* object = root->GetComponent<NetworkObject>();
    // Bind logs its own reason for refusing, so only the missing component is reported here.
    // Either way the half-made copy is destroyed rather than left in the scene.
    if (!object || !Bind(*object, std::string(templateName))) {
        if (!object) LogError("Template '{}' has no NetworkObject on its root; not spawnable", templateName);
        Scene::Destroy(*root);
        return nullptr;
    }
    return object;
}

// All or nothing: if the spawn is refused, for example because the owner is not connected, the new
// copy is destroyed and the caller gets null.
NetworkObject* NetworkManager::Spawn(std::string_view templateName, Vec3 position, const Quat& rotation,
                                     ClientId owner) {
    NetworkObject* object = Instantiate(templateName, position, rotation);
    if (!object) return nullptr;
    if (!Spawn(*object, owner)) {
        Scene::Destroy(object->Object());
        return nullptr;
    }
    return object;
}

// Ties the object to this manager and numbers its behaviours, variables and calls by position.
// Those numbers are how ResolveBehaviour finds a behaviour again, so they depend on the order in
// which the components are found and the members register themselves.
bool NetworkManager::Bind(NetworkObject& object, const std::string& templateName) {
    if (templateName.size() > k_MaxTemplateNameBytes) {
        LogError("Template name '{}' is too long to send", templateName);
        return false;
    }
    std::vector<NetworkBehaviour*> behaviours = object.Object().GetComponentsInChildren<NetworkBehaviour>(true);
    if (behaviours.size() > k_MaxPerObject) {
        LogError("Template '{}' has more than {} networked behaviours", templateName, k_MaxPerObject);
        return false;
    }
    for (NetworkBehaviour* behaviour : behaviours) {
        if (behaviour->m_Variables.size() > k_MaxPerObject || behaviour->m_Rpcs.size() > k_MaxPerObject) {
            LogError("A behaviour of '{}' has more than {} variables or calls", templateName, k_MaxPerObject);
            return false;
        }
    }
    // Every limit has been checked by now, so a refused object is left with none of its fields
    // changed.
    object.m_Manager = this;
    object.m_Template = templateName;
    object.m_Behaviours.clear();
    for (size_t i = 0; i < behaviours.size(); ++i) {
        NetworkBehaviour& behaviour = *behaviours[i];
        behaviour.m_NetObject = &object;
        behaviour.m_Index = static_cast<uint8_t>(i);
        for (size_t v = 0; v < behaviour.m_Variables.size(); ++v)
            behaviour.m_Variables[v]->m_Index = static_cast<uint8_t>(v);
        for (size_t r = 0; r < behaviour.m_Rpcs.size(); ++r) behaviour.m_Rpcs[r]->m_Index = static_cast<uint8_t>(r);
        object.m_Behaviours.emplace_back(behaviour);
    }
    return true;
}

bool NetworkManager::Spawn(NetworkObject& object, ClientId owner) {
    if (!IsServer()) {
        LogWarning("Only the server spawns objects");
        return false;
    }
    // Requiring m_Manager to be this session means Bind has run, so the indices and template name
    // that SpawnMessage needs are set.
    if (object.m_Manager != this || object.m_Spawned || object.IsDestroying()) {
        LogWarning("Object '{}' cannot be spawned: not made by this session, already spawned or going",
                   object.Object().Name());
        return false;
    }
    // The server's own id is accepted without a connection check; any other owner must be
    // connected now.
    if (owner != k_ServerClientId && !IsConnected(owner)) {
        LogWarning("Object '{}' cannot be given to client {}, who is not connected", object.m_Template, owner);
        return false;
    }
    if (m_NextObjectId >= k_ObjectIdLimit) {
        LogError("No object ids left in this session");
        return false;
    }
    // The counter only moves forward here, so a despawn does not free its id for the next spawn.
    const NetObjectId id = m_NextObjectId++;
    object.m_Id = id;
    object.m_Owner = owner;
    object.m_SpawnOrder = ++m_SpawnCounter;
    // Registered before the hooks run, so a hook that looks up the object's id already finds it.
    m_Objects[id] = {Ref<NetworkObject>(object)};
    RunSpawnHooks(object);
    // Built after the hooks, so whatever they wrote is in place before any client's hooks run.
    const std::vector<uint8_t> message = SpawnMessage(object);
    for (ClientId client : m_Clients) {
        // The local id is skipped because this process already holds the object itself.
        if (client != m_LocalId) Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Spawn), message);
    }
    return true;
}

// m_Spawning is set only while the OnNetworkSpawn hooks run. During that time the server may write
// any variable, even an owner-written one, and Live() stays false.
void NetworkManager::RunSpawnHooks(NetworkObject& object) {
    object.m_Spawned = true;
    object.m_Spawning = true;
    for (NetworkBehaviour* behaviour : object.Behaviours()) behaviour->OnNetworkSpawn();
    object.m_Spawning = false;
    for (NetworkBehaviour* behaviour : object.Behaviours()) {
        // The spawn message carries every variable in full, so marks left by the hooks are cleared
        // rather than kept as pending changes.
        for (NetworkVariableBase* variable : behaviour->m_Variables) variable->m_Dirty = false;
    }
}

void NetworkManager::RunDespawnHooks(NetworkObject& object) {
    for (NetworkBehaviour* behaviour : object.Behaviours()) behaviour->OnNetworkDespawn();
}

// Writes id, template name, position, rotation, owner and behaviour count, then for each behaviour
// its variable count and values. Two behaviours with 3 and 0 variables give the bytes 2 and 3,
// three values, then 0. Everything is read at the time of the call, so a client that is sent the
// object later gets its present state, not the one it was spawned with.
std::vector<uint8_t> NetworkManager::SpawnMessage(NetworkObject& object) const {
    WriteStream stream;
    auto id = static_cast<uint32_t>(object.m_Id);
    Vec3 position = object.GetTransform().Position();
    Quat rotation = object.GetTransform().Rotation();
    ClientId owner = object.m_Owner;
    std::string name = object.m_Template;
    stream(id);
    stream.Text(name, k_MaxTemplateNameBytes);
    stream(position, rotation, owner);
    const std::vector<NetworkBehaviour*> behaviours = object.Behaviours();
    stream.Value(static_cast<uint8_t>(behaviours.size()));
    for (NetworkBehaviour* behaviour : behaviours) {
        stream.Value(static_cast<uint8_t>(behaviour->m_Variables.size()));
        for (NetworkVariableBase* variable : behaviour->m_Variables) variable->WriteValue(stream);
    }
    return stream.Take();
}

void NetworkManager::SendSpawnedTo(ClientId client) {
    for (NetworkObject* object : SpawnedObjects()) {
        Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Spawn), SpawnMessage(*object));
    }
}

// Returns false without a log for an object that is not spawned here, so a second call is
// harmless. With destroy false, the object stays in the scene and only leaves the network.
bool NetworkManager::Despawn(NetworkObject& object, bool destroy) {
    if (!IsServer()) {
        LogWarning("Only the server despawns objects");
        return false;
    }
    if (object.m_Manager != this || !object.m_Spawned) return false;
    WriteStream body;
    body.Value(static_cast<uint32_t>(object.m_Id));
    for (ClientId client : m_Clients) {
        if (client != m_LocalId)
            Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Despawn), body.Data());
    }
    // The hooks run before the release, so inside them the object can still be found by id and
    // IsOwner still answers as before.
    RunDespawnHooks(object);
    ReleaseObject(object);
    // Must follow ReleaseObject: the destruction leads back to ObjectDestroyed, which returns at
    // once because m_Spawned is already false.
    if (destroy) Scene::Destroy(object.Object());
    return true;
}

void NetworkManager::ReleaseObject(NetworkObject& object) {
    m_Objects.erase(object.m_Id);
    object.m_Spawned = false;
}

// Reached from NetworkObject::OnDestroy. On the server, destroying a spawned object thereby
// despawns it for the clients too.
void NetworkManager::ObjectDestroyed(NetworkObject& object) {
    if (!object.m_Spawned) return;
    if (IsServer()) {
        // Destroy is false because the object is already being destroyed.
        Despawn(object, false);
        return;
    }
    // A client's copy that goes on its own (the scene unloading) just leaves the books.
    RunDespawnHooks(object);
    ReleaseObject(object);
}

// Ends all objects on this peer without sending anything. SpawnedObjects returns a separate list,
// so entries can be erased from m_Objects during the loop.
void NetworkManager::DespawnAllLocal() {
    for (NetworkObject* object : SpawnedObjects()) {
        RunDespawnHooks(*object);
        ReleaseObject(*object);
        Scene::Destroy(object->Object());
    }
    // Drops entries whose object is already gone, which SpawnedObjects leaves out.
    m_Objects.clear();
}

bool NetworkManager::ChangeOwnership(NetworkObject& object, ClientId owner) {
    if (!IsServer()) {
        LogWarning("Only the server moves ownership");
        return false;
    }
    if (object.m_Manager != this || !object.m_Spawned) return false;
    if (owner != k_ServerClientId && !IsConnected(owner)) {
        LogWarning("Ownership of object {} cannot go to client {}, who is not connected", object.m_Id, owner);
        return false;
    }
    // Giving the object to its present owner succeeds, but sends no message and runs no hooks.
    if (owner == object.m_Owner) return true;
    WriteStream body;
    body.Value(static_cast<uint32_t>(object.m_Id));
    body.Value(owner);
    for (ClientId client : m_Clients) {
        if (client != m_LocalId)
            Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Owner), body.Data());
    }
    ApplyOwner(object, owner);
    return true;
}

// The owner is replaced before any hook runs, so IsOwner gives the new answer inside them. If
// ownership moves from client 2 to client 5, peer 2 runs only the lost hooks, peer 5 only the
// gained ones, and other peers just record the change.
void NetworkManager::ApplyOwner(NetworkObject& object, ClientId owner) {
    const ClientId previous = std::exchange(object.m_Owner, owner);
    if (previous == owner) return;
    const std::vector<NetworkBehaviour*> behaviours = object.Behaviours();
    if (previous == m_LocalId) {
        for (NetworkBehaviour* behaviour : behaviours) {
            // Writes not yet sent are no longer ours to send.
            for (NetworkVariableBase* variable : behaviour->m_Variables) {
                if (variable->m_Writer == NetWrite::Owner && !m_IsServer) variable->m_Dirty = false;
            }
            behaviour->OnLostOwnership();
        }
    }
    if (owner == m_LocalId) {
        for (NetworkBehaviour* behaviour : behaviours) behaviour->OnGainedOwnership();
    }
}

// Gives null both for an unknown id and for an entry whose object no longer exists.
NetworkObject* NetworkManager::FindObject(NetObjectId id) const {
    auto it = m_Objects.find(id);
    if (it == m_Objects.end()) return nullptr;
    return it->second.object.Get();
}

NetworkObject* NetworkManager::Resolve(NetObjectId id) { return FindObject(id); }

std::vector<NetworkObject*> NetworkManager::SpawnedObjects() const {
    std::vector<NetworkObject*> objects;
    objects.reserve(m_Objects.size());
    for (const auto& [id, entry] : m_Objects) {
        if (NetworkObject* object = entry.object.Get()) objects.push_back(object);
    }
    return objects;
}

// Reads m_Behaviours directly instead of Behaviours(), which closes the gaps left by destroyed
// behaviours. Here a destroyed one keeps its slot and gives null, so the indices after it still
// match.
NetworkBehaviour* NetworkManager::ResolveBehaviour(NetworkObject& object, uint8_t index) {
    if (index >= object.m_Behaviours.size()) return nullptr;
    return object.m_Behaviours[index].Get();
}

}  // namespace eng
