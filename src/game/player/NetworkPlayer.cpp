/*
 * Keeps the list of players on this peer and carries each one through creation, spawn and despawn.
 * Spawning lists the player, installs the change handlers, sets up the owner and then applies the
 * replicated values already present by hand, through the same methods that later changes use.
 * Despawning takes this back and returns the shared local rig to its neutral state. The items a
 * player carries register themselves here and are looked up by loadout slot.
 */
#include "game/player/NetworkPlayer.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/tracking/DesktopDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "game/net/NetClock.h"
#include "game/player/AvatarView.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/VitalsFx.h"
#include "game/server/ServerCombat.h"
#include "game/ui/HealthBar.h"
#include "game/ui/WorldText.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

NetworkPlayer::NetworkPlayer() = default;

NetworkPlayer::~NetworkPlayer() {
    // A player destroyed without a despawn (its scene went away) must not stay listed.
    std::erase(s_All, this);
    if (s_Local == this) s_Local = nullptr;
}

void NetworkPlayer::OnCreate() {
    // This is the player's own copy of the settings, so later changes to the shared ones do not
    // reach it. It must be filled before the estimator, filters and volumes below, which are built
    // from it.
    m_Cfg = GameConfig::Instance();
    m_Estimator.emplace(m_Cfg.avatar);
    m_LeftFilter.emplace(m_Cfg.avatar);
    m_RightFilter.emplace(m_Cfg.avatar);
    m_Volumes = BodyVolumes(m_Cfg.anatomy);
}

NetworkPlayer* NetworkPlayer::HumanOf(eng::ClientId client) {
    for (NetworkPlayer* player : s_All) {
        // The bot test matters because the training dummy is owned by the server: on a peer that
        // is both server and client, the owner's id alone could match the dummy.
        if (player->IsSpawned() && !player->IsBot.Value() && player->OwnerClientId() == client) return player;
    }
    return nullptr;
}

bool NetworkPlayer::XRActive() {
    const eng::TrackingDevice* device = eng::TrackingSystem::CurrentDevice();
    // An active display is not enough, since the desktop device is a tracking device as well and
    // has to be ruled out by its type.
    return device != nullptr && device->DisplayActive() && dynamic_cast<const eng::DesktopDevice*>(device) == nullptr;
}

std::string NetworkPlayer::Name() const {
    if (DisplayName->Empty()) return Object().Name();
    return DisplayName->Text();
}

bool NetworkPlayer::IsLocalHuman() const { return IsSpawned() && IsOwner() && !IsBot.Value(); }

KnockState NetworkPlayer::LiveKnock() const {
    // A knock-down of an earlier life never counts.
    if (Knock->lifeId != Life->lifeId) return KnockState{};
    return Knock.Value();
}

bool NetworkPlayer::Knocked() const { return LiveKnock().ActiveAt(NetClock::Now()); }

eng::Transform* NetworkPlayer::HandBone(int index) const {
    const AvatarView* view = avatar.Get();
    if (view == nullptr) return nullptr;
    return view->BoneTransform(index == 0 ? Bone::HandL : Bone::HandR);
}

void NetworkPlayer::AddItem(NetworkSword* item) {
    // Registering the same item twice changes nothing, so it is listed once and one removal is
    // enough.
    if (item == nullptr || std::find(m_Items.begin(), m_Items.end(), item) != m_Items.end()) return;
    m_Items.push_back(item);
    // A player's own items never strike each other.
    for (NetworkSword* other : m_Items) {
        // Each new item is paired with those already listed. The third switches off its collisions
        // with the first two, whose own pair was settled when the second came.
        if (other != item) item->SetCollisionWith(other, false);
    }
}

void NetworkPlayer::RemoveItem(NetworkSword* item) { std::erase(m_Items, item); }

NetworkSword* NetworkPlayer::ItemIn(LoadoutSlot slot) const {
    for (NetworkSword* item : m_Items) {
        if (item->GetLoadoutSlot() == slot) return item;
    }
    return nullptr;
}

void NetworkPlayer::OnSpawned() {
    s_All.push_back(this);
    // The handlers answer changes only; the values the object spawned with are applied by hand
    // further down.
    SubscribeVariables();
    if (IsOwner()) SetupOwner();

    if (AvatarView* view = avatar.Get()) {
        view->ownerId = NetId();
        view->lifeId = Life->lifeId;
        view->SetBodyType(static_cast<BodyType>(Body.Value()));
        view->SetOwnerView(IsLocalHuman(), IsBot.Value());
    }
    if (HealthBar* bar = wristBar.Get()) bar->Object().SetActive(IsLocalHuman());
    if (IsLocalHuman()) {
        // A player never sees their own bar and name.
        if (HealthBar* bar = overheadBar.Get()) {
            for (eng::Renderer* r : bar->Object().GetComponentsInChildren<eng::Renderer>(true)) {
                r->Object().SetLayer(Layers::LocalHidden);
                r->SetEnabled(false);
            }
        }
        if (WorldText* label = nameLabel.Get()) {
            label->Object().SetLayer(Layers::LocalHidden);
            for (eng::Renderer* r : label->Object().GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(false);
        }
    }
    // A default value stands in as the previous one, so the state found at spawn runs through the
    // same code as a later change.
    OnHealthChanged(HealthState{}, Health.Value());
    OnNameChanged(PlayerName{}, DisplayName.Value());
    // A body that joins already cut shows its cuts quietly.
    if (AvatarView* view = avatar.Get())
        view->ApplyDismember(DismemberState{}, Dismember.Value(), false, eng::Vec3(0.0f));
    ApplyDismemberConsequences(Dismember.Value());
    if (IsServer()) {
        if (ServerCombat* combat = ServerCombat::Instance()) combat->RegisterPlayer(*this);
    }
    // Life comes last, when the view, health, name and cuts are in place and the server's combat
    // has the player registered.
    ApplyLife(Life.Value());
}

void NetworkPlayer::OnDespawned() {
    std::erase(s_All, this);
    // A corpse step still pending from a death must not run after the despawn.
    m_CorpseDue = false;
    // The handlers go before the cleanup, so a value changing during it no longer calls into this
    // player.
    UnsubscribeVariables();
    if (IsServer()) {
        if (ServerCombat* combat = ServerCombat::Instance()) combat->UnregisterPlayer(*this);
    }
    GoreFX::ClearOwner(&Object());
    ResetInteractions();
    // The rig belongs to the scene and outlives this player, so the effects, blackout, hand locks
    // and slowed walk of this life are undone on it here.
    if (s_Local == this) {
        s_Local = nullptr;
        if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
            UnhookRig();
            if (VitalsFx* fx = rig->vitals.Get()) fx->Set(1.0f, 0.0f, 0, false, nullptr);
            if (DeathBlackout* blackout = rig->blackout.Get()) blackout->Hide();
            rig->SetHandUsable(Hand::Left, true);
            rig->SetHandUsable(Hand::Right, true);
            rig->SetMoveSpeedScale(1.0f);
            // Comes after both hands are made usable: SetControlsEnabled switches on only usable
            // hands, so this one call brings back both interactors along with the locomotion.
            rig->SetControlsEnabled(true);
        }
    }
    // Also covers a player that is not the local one and a rig that is already gone. After the
    // branch above it is a second call, so UnhookRig has to bear being repeated.
    UnhookRig();
}

void NetworkPlayer::SubscribeVariables() {
    // The handlers capture this player, so OnDespawned has to clear each one set here; a handler
    // added here needs its line in UnsubscribeVariables.
    Life.SetChangeHandler([this](const PlayerLifeState& p, const PlayerLifeState& c) { OnLifeChanged(p, c); });
    Health.SetChangeHandler([this](const HealthState& p, const HealthState& c) { OnHealthChanged(p, c); });
    Dismember.SetChangeHandler([this](const DismemberState& p, const DismemberState& c) { OnDismemberChanged(p, c); });
    DisplayName.SetChangeHandler([this](const PlayerName& p, const PlayerName& c) { OnNameChanged(p, c); });
    Body.SetChangeHandler([this](const uint8_t& p, const uint8_t& c) { OnBodyChanged(p, c); });
    Knock.SetChangeHandler([this](const KnockState& p, const KnockState& c) { OnKnockChanged(p, c); });
}

void NetworkPlayer::UnsubscribeVariables() {
    Life.SetChangeHandler(nullptr);
    Health.SetChangeHandler(nullptr);
    Dismember.SetChangeHandler(nullptr);
    DisplayName.SetChangeHandler(nullptr);
    Body.SetChangeHandler(nullptr);
    Knock.SetChangeHandler(nullptr);
}

}  // namespace qm
