#pragma once
// Real sessions on loopback in one process: a server (or host) and clients, pumped together until a
// condition holds. The "probe" template carries a component with a variable of each kind and a call
// of each target; everything it sees goes into one journal, each line marked with the peer. A room
// with the frame loop can run on the game clock instead of the wall clock: each pump is then one
// frame of a fixed step, the sessions count those seconds too, and waits are told in game time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/replication/NetVar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace eng::test {

using Journal = std::vector<std::string>;

// On the game clock a wait may take this much wall clock before the room counts as hung: a frame
// of a sanitized build on a loaded machine is slow, but not this slow.
inline constexpr double k_HangGuardBase = 60.0;        // s of wall clock
inline constexpr double k_HangGuardPerSecond = 100.0;  // s of wall clock per game second waited

// A small record with its own equality: only the rounded value counts, so a change below it is
// "equal" and must be neither sent nor announced.
struct Gauge {
    float level = 0;
    uint8_t flags = 0;
    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(level, flags);
    }
    friend bool operator==(const Gauge& a, const Gauge& b) {
        return static_cast<int>(a.level * 10) == static_cast<int>(b.level * 10) && a.flags == b.flags;
    }
};

class Probe : public NetComponent {
public:
    static inline Journal* s_Journal = nullptr;
    static inline std::map<const NetSession*, std::string>* s_Labels = nullptr;

    NetVar<int32_t> Health{this, NetWrite::Server};
    NetVar<Gauge> Meter{this, NetWrite::Server};
    NetVar<std::string> Label{this, NetWrite::Server};
    NetVar<Vec3> Aim{this, NetWrite::Owner};

    // What the server's own spawn hook writes, so the test can see it arrive with the spawn.
    static inline int32_t s_HealthAtSpawn = -1;
    int32_t healthSeenAtSpawn = -1;
    std::string labelSeenAtSpawn;

    void OnToServer(int32_t value) { Note(fmt::format("server-call {} from {}", value, CallSender())); }
    NetCall<&Probe::OnToServer> ToServer{this, CallTarget::Server};
    void OnFromAnyone(int32_t value) { Note(fmt::format("anyone-call {} from {}", value, CallSender())); }
    NetCall<&Probe::OnFromAnyone> FromAnyone{this, CallTarget::ServerFromAnyone};
    void OnToOwner(const std::string& text) { Note("owner-call " + text); }
    NetCall<&Probe::OnToOwner> ToOwner{this, CallTarget::Owner};
    void OnToEveryone(int32_t value, Vec3 at) { Note(fmt::format("everyone-call {} {}", value, at.x)); }
    NetCall<&Probe::OnToEveryone> ToEveryone{this, CallTarget::Everyone};
    void OnToOthers(int32_t value) { Note(fmt::format("others-call {}", value)); }
    NetCall<&Probe::OnToOthers> ToOthers{this, CallTarget::NotOwner};
    void OnToList(int32_t value) { Note(fmt::format("list-call {}", value)); }
    NetCall<&Probe::OnToList> ToList{this, CallTarget::List};
    void OnStream(uint32_t sequence) { Note(fmt::format("stream {}", sequence)); }
    NetCall<&Probe::OnStream> Stream{this, CallTarget::Everyone, Delivery::Unreliable};
    void OnBlob(const std::vector<uint8_t>& bytes) { Note(fmt::format("blob {}", bytes.size())); }
    NetCall<&Probe::OnBlob> Blob{this, CallTarget::Everyone, Delivery::Unreliable};

protected:
    void OnCreate() override {
        Health.SetChangeHandler(
            [this](int32_t before, int32_t now) { Note(fmt::format("health {}->{}", before, now)); });
        Meter.SetChangeHandler([this](const Gauge& before, const Gauge& now) {
            Note(fmt::format("meter {}->{}", before.level, now.level));
        });
        Label.SetChangeHandler([this](const std::string& before, const std::string& now) {
            Note(fmt::format("label {}->{}", before, now));
        });
        Aim.SetChangeHandler([this](Vec3 before, Vec3 now) { Note(fmt::format("aim {}->{}", before.x, now.x)); });
    }
    void OnSpawned() override {
        if (IsServer() && s_HealthAtSpawn >= 0) Health.Set(s_HealthAtSpawn);
        healthSeenAtSpawn = Health.Value();
        labelSeenAtSpawn = Label.Value();
        Note(fmt::format("spawn {} owner {}", NetId(), OwnerClientId()));
    }
    void OnDespawned() override { Note(fmt::format("despawn {}", NetId())); }
    void OnOwnershipGained() override { Note("gained"); }
    void OnOwnershipLost() override { Note("lost"); }

private:
    void Note(const std::string& what) {
        if (!s_Journal) return;
        const NetSession* session = Session();
        std::string peer = "?";
        if (s_Labels && session && s_Labels->count(session)) peer = s_Labels->at(session);
        s_Journal->push_back(peer + ": " + what);
    }
};

// A second networked component on a child, so that objects with several are covered.
class Tail : public NetComponent {
public:
    NetVar<uint8_t> Wag{this, NetWrite::Server};
};

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        Probe::s_Journal = &m_Journal;
        Probe::s_Labels = &m_Labels;
        Probe::s_HealthAtSpawn = -1;
        Templates::Register("probe", [](GameObject& root) {
            root.AddComponent<NetEntity>();
            root.AddComponent<Probe>();
            GameObject& tail = GameObject::Create("tail", &root.GetTransform());
            tail.AddComponent<Tail>();
        });
    }
    void TearDown() override {
        // Clients first: when both ends close at once, each waits out its linger for the other.
        for (auto& session : m_Sessions) {
            if (!session->IsServer()) session->Shutdown();
        }
        PumpUntil([this] {
            for (auto& session : m_Sessions) {
                if (!session->IsServer() && session->IsRunning()) return false;
            }
            return true;
        });
        for (auto& session : m_Sessions) session->Shutdown();
        PumpUntil([this] {
            for (auto& session : m_Sessions) {
                if (session->IsRunning()) return false;
            }
            return true;
        });
        m_Sessions.clear();
        m_AlsoPump = nullptr;
        m_Frame = nullptr;
        m_FrameStep = 0;
        Probe::s_Journal = nullptr;
        Probe::s_Labels = nullptr;
        ResetProcessState();
    }

    NetSession& Make(const std::string& label) {
        m_Sessions.push_back(std::make_unique<NetSession>());
        NetSession& session = *m_Sessions.back();
        m_Labels[&session] = label;
        session.Settings().shutdownLinger = 0.5;
        // Every peer here lives on this one thread, so a frame that stalls (a sanitized first
        // spawn on a loaded machine) silences all of them at once, and on the wall clock each
        // would take the others for gone. On the game clock the hang guard judges that instead.
        if (m_Frame) session.Settings().linkTimeoutMs = static_cast<uint32_t>(k_HangGuardBase * 1000.0);
        return session;
    }

    NetSession& Server() {
        NetSession& server = Make("server");
        EXPECT_TRUE(server.StartServer("127.0.0.1", 0));
        return server;
    }

    NetSession& Client(const std::string& label, uint16_t port, bool waitForApproval = true) {
        NetSession& client = Make(label);
        EXPECT_TRUE(client.StartClient("127.0.0.1", port));
        if (waitForApproval) {
            EXPECT_TRUE(PumpUntil([&client] { return client.IsConnectedClient(); }));
        }
        return client;
    }

    // From here on every pump runs `frame`, which steps the frame loop by exactly `step` game
    // seconds, and the sessions' clocks count the seconds the frames carry. However slow a frame
    // is, the game, the network and the server then agree on the time, and a wait lasts as many
    // frames on a loaded machine as on an idle one.
    void RunOnGameClock(double step, std::function<void()> frame) {
        m_FrameStep = step;
        m_Frame = std::move(frame);
        Time::SetSteppedRealClock(true);
    }

    // Every session receives, the frame's scene work runs, every session sends; again until the
    // condition holds or the time is up: wall time, or on the game clock game time, where the wall
    // clock only tells a hang.
    bool PumpUntil(const std::function<bool()>& condition, double timeoutSeconds = 5.0) {
        const bool gameClock = m_Frame != nullptr;
        // A part of a frame is waited as a whole one.
        const int64_t frames = gameClock ? static_cast<int64_t>(std::ceil(timeoutSeconds / m_FrameStep - 1e-6)) : 0;
        const double wallLimit = gameClock ? k_HangGuardBase + k_HangGuardPerSecond * timeoutSeconds : timeoutSeconds;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallLimit);
        for (int64_t pumped = 1;; ++pumped) {
            Pump();
            if (condition()) return true;
            if (gameClock && pumped >= frames) return false;
            if (std::chrono::steady_clock::now() > deadline) {
                if (gameClock) ADD_FAILURE() << "the room hung: " << pumped << " frames in " << wallLimit << " s";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Pump() {
        if (m_Frame) m_Frame();
        if (m_AlsoPump) m_AlsoPump();
        for (auto& session : m_Sessions) session->Update();
        Scene::StartPending();
        for (auto& session : m_Sessions) session->Flush();
        Scene::FlushDestroyed();
    }
    // Pumps for a while regardless, to show that something does not happen.
    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }

    static Probe* ProbeOf(NetSession& session, NetObjectId id) {
        NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<Probe>() : nullptr;
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(m_Journal.begin(), m_Journal.end(), line));
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }

    Journal m_Journal;
    std::function<void()> m_AlsoPump;  // a relay between the peers, moved along with them
    std::function<void()> m_Frame;     // on the game clock: one frame of the frame loop
    double m_FrameStep = 0;            // s of game time that frame carries
    std::map<const NetSession*, std::string> m_Labels;
    std::vector<std::unique_ptr<NetSession>> m_Sessions;
};

}  // namespace eng::test
