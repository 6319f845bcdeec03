// Spawning, despawning and ownership of networked objects.

#include <algorithm>

#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetMessages.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetSession.h"
#include "engine/replication/NetVar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"

namespace eng {

namespace {
// Takes networked objects from template to spawn, through changes of owner, to despawn. On the
// server, Instantiate makes an object, Bind numbers its parts, and Spawn gives it an id, runs the
// hooks and posts it to the clients; ChangeOwnership and Despawn post their news and then apply it
// locally. Clients go through the same Bind, hook, ApplyOwner and ReleaseObject steps from their
// message handlers. Lookups by id go through m_Objects, which Spawn and ReleaseObject keep in step
// with m_Spawned.
constexpr size_t k_MaxPerObject = 255;  // components of an object, variables or calls of a component
}  // namespace

// The result is bound but not spawned: it has no id yet and no client hears of it until Spawn, so
// the caller can still set it up.
NetEntity* NetSession::Instantiate(std::string_view templateName, Vec3 position, const Quat& rotation) {
    if (!IsServer()) {
        LogWarning("Only the server makes networked objects ('{}' refused)", templateName);
        return nullptr;
    }
    GameObject* root = Templates::Instantiate(templateName, position, rotation);
    if (!root) return nullptr;
    NetEntity* object = root->GetComponent<NetEntity>();
    if (!object || !Bind(*object, std::string(templateName))) {
        // Bind logs its own reasons, so only the missing NetEntity is reported here.
        if (!object) LogError("Template '{}' has no NetEntity on its root; not spawnable", templateName);
        Scene::Destroy(*root);
        return nullptr;
    }
    return object;
}

NetEntity* NetSession::Spawn(std::string_view templateName, Vec3 position, const Quat& rotation, ClientId owner) {
    NetEntity* object = Instantiate(templateName, position, rotation);
    if (!object) return nullptr;
    if (!Spawn(*object, owner)) {
        // A refused spawn must not leave the freshly made object behind in the scene.
        Scene::Destroy(object->Object());
        return nullptr;
    }
    return object;
}

// Gives components, variables and calls the numbers that messages use to address them. Server and
// client each number their own copy, so a template must list its parts in the same order on both.
// All limits are checked before the first write, so a result of false leaves the object unchanged.
bool NetSession::Bind(NetEntity& object, const std::string& templateName) {
    if (templateName.size() > k_MaxTemplateNameBytes) {
        LogError("Template name '{}' is too long to send", templateName);
        return false;
    }
    std::vector<NetComponent*> components = object.Object().GetComponentsInChildren<NetComponent>(true);
    // Counts and indexes travel as uint8_t, and 255 is the largest count that fits; the indexes
    // then run from 0 to 254.
    if (components.size() > k_MaxPerObject) {
        LogError("Template '{}' has more than {} networked components", templateName, k_MaxPerObject);
        return false;
    }
    for (NetComponent* component : components) {
        if (component->m_Variables.size() > k_MaxPerObject || component->m_Calls.size() > k_MaxPerObject) {
            LogError("A component of '{}' has more than {} variables or calls", templateName, k_MaxPerObject);
            return false;
        }
    }
    object.m_Session = this;
    object.m_Template = templateName;
    // Cleared first so that binding the same object again replaces the list instead of adding to
    // it.
    object.m_NetComponents.clear();
    for (size_t i = 0; i < components.size(); ++i) {
        NetComponent& component = *components[i];
        component.m_Entity = &object;
        // The third component found has i = 2 and gets index 2; a call header carrying 2 leads
        // ResolveComponent back to the same slot.
        component.m_Index = static_cast<uint8_t>(i);
        for (size_t v = 0; v < component.m_Variables.size(); ++v)
            component.m_Variables[v]->m_Index = static_cast<uint8_t>(v);
        for (size_t r = 0; r < component.m_Calls.size(); ++r) component.m_Calls[r]->m_Index = static_cast<uint8_t>(r);
        object.m_NetComponents.emplace_back(component);
    }
    return true;
}

bool NetSession::Spawn(NetEntity& object, ClientId owner) {
    if (!IsServer()) {
        LogWarning("Only the server spawns objects");
        return false;
    }
    if (object.m_Session != this || object.m_Spawned || object.IsDestroying()) {
        LogWarning("Object '{}' cannot be spawned: not made by this session, already spawned or going",
                   object.Object().Name());
        return false;
    }
    // The server may own an object without being in the client list, so its id skips the
    // connection test.
    if (owner != k_ServerClientId && !IsConnected(owner)) {
        LogWarning("Object '{}' cannot be given to client {}, who is not connected", object.m_Template, owner);
        return false;
    }
    // Ids count up and are not handed out again. The last one given is k_ObjectIdLimit - 1, in
    // line with OnSpawnMessage, which refuses the limit itself and anything above it.
    if (m_NextObjectId >= k_ObjectIdLimit) {
        LogError("No object ids left in this session");
        return false;
    }
    const NetObjectId id = m_NextObjectId++;
    object.m_Id = id;
    object.m_Owner = owner;
    object.m_SpawnOrder = ++m_SpawnCounter;
    // Entered before the hooks run, so a lookup by id made from OnSpawned succeeds.
    m_Objects[id] = {Ref<NetEntity>(object)};
    RunSpawnHooks(object);
    // Built after the hooks, so whatever they wrote is in place before any client's hooks run.
    const std::vector<uint8_t> message = SpawnMessage(object);
    for (ClientId client : m_Clients) {
        // The host's own client shares this very object, so a spawn message to it would be for
        // something it already has.
        if (client != m_LocalId) Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Spawn), message);
    }
    return true;
}

void NetSession::RunSpawnHooks(NetEntity& object) {
    object.m_Spawned = true;
    object.m_Spawning = true;
    for (NetComponent* component : object.NetComponents()) component->OnSpawned();
    object.m_Spawning = false;
    // On the server, what the hooks wrote goes out inside the spawn message built next; flags left
    // set would mark the same values as changes still to be sent.
    for (NetComponent* component : object.NetComponents()) {
        for (NetVarBase* variable : component->m_Variables) variable->m_Dirty = false;
    }
}

void NetSession::RunDespawnHooks(NetEntity& object) {
    for (NetComponent* component : object.NetComponents()) component->OnDespawned();
}

// Writes the object as it is now, not as it was when spawned, so a client that joins late gets the
// current position, owner and variables. OnSpawnMessage reads the same order.
std::vector<uint8_t> NetSession::SpawnMessage(NetEntity& object) const {
    WriteStream stream;
    auto id = static_cast<uint32_t>(object.m_Id);
    Vec3 position = object.GetTransform().Position();
    Quat rotation = object.GetTransform().Rotation();
    ClientId owner = object.m_Owner;
    std::string name = object.m_Template;
    stream(id);
    stream.Text(name, k_MaxTemplateNameBytes);
    stream(position, rotation, owner);
    const std::vector<NetComponent*> components = object.NetComponents();
    stream.Value(static_cast<uint8_t>(components.size()));
    for (NetComponent* component : components) {
        // The count lets the receiver notice that its component has a different number of
        // variables before it trusts the values.
        stream.Value(static_cast<uint8_t>(component->m_Variables.size()));
        for (NetVarBase* variable : component->m_Variables) variable->WriteValue(stream);
    }
    return stream.Take();
}

// AdmitClient posts the Welcome ahead of this in the same reliable outbox; a client still in
// Connecting drops spawn messages.
void NetSession::SendSpawnedTo(ClientId client) {
    for (NetEntity* object : SpawnedObjects()) {
        Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Spawn), SpawnMessage(*object));
    }
}

// With destroy false the object stays in the scene, still bound to this session, and can be
// spawned again under a new id.
bool NetSession::Despawn(NetEntity& object, bool destroy) {
    if (!IsServer()) {
        LogWarning("Only the server despawns objects");
        return false;
    }
    if (object.m_Session != this || !object.m_Spawned) return false;
    WriteStream body;
    body.Value(static_cast<uint32_t>(object.m_Id));
    for (ClientId client : m_Clients) {
        if (client != m_LocalId)
            Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Despawn), body.Data());
    }
    RunDespawnHooks(object);
    // Must come before the destroy: once m_Spawned is false, ObjectDestroyed does nothing, and the
    // despawn is not carried out twice.
    ReleaseObject(object);
    if (destroy) Scene::Destroy(object.Object());
    return true;
}

void NetSession::ReleaseObject(NetEntity& object) {
    m_Objects.erase(object.m_Id);
    object.m_Spawned = false;
}

void NetSession::ObjectDestroyed(NetEntity& object) {
    if (!object.m_Spawned) return;
    if (IsServer()) {
        // The object is already being destroyed, so it is despawned without asking for that again;
        // the clients are still told.
        Despawn(object, false);
        return;
    }
    // A client's copy that goes on its own (the scene unloading) just leaves the books.
    RunDespawnHooks(object);
    ReleaseObject(object);
}

// Ends every object on this side without posting anything. It walks the copied list from
// SpawnedObjects because ReleaseObject erases from m_Objects along the way.
void NetSession::DespawnAllLocal() {
    for (NetEntity* object : SpawnedObjects()) {
        RunDespawnHooks(*object);
        ReleaseObject(*object);
        Scene::Destroy(object->Object());
    }
    // Removes entries whose object was already gone, which SpawnedObjects leaves out.
    m_Objects.clear();
}

bool NetSession::ChangeOwnership(NetEntity& object, ClientId owner) {
    if (!IsServer()) {
        LogWarning("Only the server moves ownership");
        return false;
    }
    if (object.m_Session != this || !object.m_Spawned) return false;
    if (owner != k_ServerClientId && !IsConnected(owner)) {
        LogWarning("Ownership of object {} cannot go to client {}, who is not connected", object.m_Id, owner);
        return false;
    }
    // Already the owner: this counts as success, but no message is sent and no hook runs.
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

// The new owner is stored before the hooks, so they already see it, and losing comes before
// gaining. With a local id of 2, a change from 2 to 3 runs OnOwnershipLost, 3 to 2 runs
// OnOwnershipGained, and 3 to 4 only updates the field.
void NetSession::ApplyOwner(NetEntity& object, ClientId owner) {
    const ClientId previous = std::exchange(object.m_Owner, owner);
    if (previous == owner) return;
    const std::vector<NetComponent*> components = object.NetComponents();
    if (previous == m_LocalId) {
        for (NetComponent* component : components) {
            // Writes not yet sent are no longer ours to send.
            for (NetVarBase* variable : component->m_Variables) {
                // Only variables written by the owner are cleared, and only on a client; the
                // server's flags stay as they are.
                if (variable->m_Writer == NetWrite::Owner && !m_IsServer) variable->m_Dirty = false;
            }
            component->OnOwnershipLost();
        }
    }
    if (owner == m_LocalId) {
        for (NetComponent* component : components) component->OnOwnershipGained();
    }
}

NetEntity* NetSession::FindObject(NetObjectId id) const {
    auto it = m_Objects.find(id);
    if (it == m_Objects.end()) return nullptr;
    // Can be null even for a known id, when the entry's object no longer exists, so callers must
    // test the result.
    return it->second.object.Get();
}

NetEntity* NetSession::Resolve(NetObjectId id) { return FindObject(id); }

// Returns a separate list, so callers such as DropClient can despawn objects while walking it
// without disturbing their own loop.
std::vector<NetEntity*> NetSession::SpawnedObjects() const {
    std::vector<NetEntity*> objects;
    objects.reserve(m_Objects.size());
    for (const auto& [id, entry] : m_Objects) {
        if (NetEntity* object = entry.object.Get()) objects.push_back(object);
    }
    return objects;
}

NetComponent* NetSession::ResolveComponent(NetEntity& object, uint8_t index) {
    // The index may come straight from a message, so one past the end gives null, which RunCall
    // counts as an unknown object.
    if (index >= object.m_NetComponents.size()) return nullptr;
    return object.m_NetComponents[index].Get();
}

}  // namespace eng
