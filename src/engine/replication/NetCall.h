#pragma once
// A typed remote call, declared in one line after its handler:
//
//     void OnSubmitPose(const PoseSnapshot& s);
//     NetCall<&Player::OnSubmitPose> SubmitPose{this, CallTarget::Server, Delivery::Unreliable};
//
// Calling it (SubmitPose(s), or SendTo(clients, ...) for a list) writes the arguments at once and
// sends them; a call that lands on this peer itself is queued and runs at the next receive, never
// inside the caller. Only the server calls the targets meant for clients. A handler learns who sent
// the call from CallSender().

#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/replication/NetWire.h"

namespace eng {

class NetComponent;

class NetCallBase {
public:
    NetCallBase(NetComponent* component, CallTarget target, Delivery delivery);
    virtual ~NetCallBase() = default;
    NetCallBase(const NetCallBase&) = delete;
    NetCallBase& operator=(const NetCallBase&) = delete;

    CallTarget Target() const { return m_Target; }
    Delivery GetDelivery() const { return m_Delivery; }

protected:
    // Hands the written arguments to the session; `clients` for a list target.
    void Route(std::vector<uint8_t> arguments, std::span<const ClientId> clients) const;
    // Logs and counts a call with an argument too long for the wire.
    void RefuseOversize() const;

private:
    friend class NetSession;

    // Reads the whole argument list and runs the handler; false, without running it, when the
    // arguments run short or go on past the last.
    virtual bool Invoke(ReadStream& stream) = 0;

    NetComponent* m_Component;
    CallTarget m_Target;
    Delivery m_Delivery;
    uint8_t m_Index = 0;
};

template <auto Method>
class NetCall;

template <class C, class... Args, void (C::*Method)(Args...)>
class NetCall<Method> final : public NetCallBase {
public:
    NetCall(C* self, CallTarget target, Delivery delivery = Delivery::Reliable)
        : NetCallBase(self, target, delivery), m_Self(self) {}

    void operator()(const std::decay_t<Args>&... args) const { Call({}, args...); }
    void SendTo(std::span<const ClientId> clients, const std::decay_t<Args>&... args) const { Call(clients, args...); }

private:
    void Call(std::span<const ClientId> clients, const std::decay_t<Args>&... args) const {
        if (!(WireFits(args) && ...)) {
            RefuseOversize();
            return;
        }
        WriteStream stream;
        (WireWrite(stream, args), ...);
        Route(stream.Take(), clients);
    }

    bool Invoke(ReadStream& stream) override {
        std::tuple<std::decay_t<Args>...> values{};
        std::apply([&stream](auto&... value) { (WireValue(stream, value), ...); }, values);
        if (!stream.Ok() || !stream.AtEnd()) return false;
        std::apply([this](auto&... value) { (m_Self->*Method)(value...); }, values);
        return true;
    }

    C* m_Self;
};

}  // namespace eng
