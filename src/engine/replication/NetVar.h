#pragma once
// A value of a networked component that every peer sees. It is declared as a member with the
// component and who may write it:
//
//     NetVar<HealthState> Health{this, NetWrite::Server};
//
// A write by anyone else is refused. Before the object spawns, and inside the server's spawn hooks,
// writes are silent: the values travel in the spawn itself, without a change notice. Afterwards a
// write of a different value (by the record's own equality) calls the change handler at once on the
// writer and goes to the others at the end of the frame; there, one object's changes are taken in
// together and announced in declaration order. An equal value is neither sent nor announced.

#include <functional>
#include <utility>

#include "engine/replication/NetWire.h"

namespace eng {

class NetComponent;

class NetVarBase {
public:
    NetVarBase(NetComponent* component, NetWrite writer);
    virtual ~NetVarBase() = default;
    NetVarBase(const NetVarBase&) = delete;
    NetVarBase& operator=(const NetVarBase&) = delete;

    NetWrite Writer() const { return m_Writer; }
    // This peer may write the variable now.
    bool CanWrite() const;

protected:
    // Checks the writer and logs a refusal.
    bool CheckWrite() const;
    // Logs and counts a value too long for the wire.
    void RefuseOversize() const;
    // Spawned with its hooks done: a change is announced and sent.
    bool Live() const;
    // Only for a live variable: its session sends it at the end of the frame.
    void MarkDirty();

private:
    friend class NetSession;

    virtual void WriteValue(WriteStream& stream) const = 0;
    // Reads a peer's value aside; nothing changes until it is adopted.
    virtual void ReadIncoming(ReadStream& stream) = 0;
    // Takes the value read aside; true when it differs from the current one.
    virtual bool AdoptIncoming() = 0;
    // Calls the handler with the value before the last adoption and the current one.
    virtual void AnnounceAdopted() = 0;

    NetComponent* m_Component;
    NetWrite m_Writer;
    uint8_t m_Index = 0;
    bool m_Dirty = false;
};

template <WireType T>
requires std::equality_comparable<T>
class NetVar final : public NetVarBase {
public:
    using Handler = std::function<void(const T& previous, const T& current)>;

    NetVar(NetComponent* component, NetWrite writer = NetWrite::Server, T initial = T{})
        : NetVarBase(component, writer), m_Value(std::move(initial)) {}

    const T& Value() const { return m_Value; }
    const T* operator->() const { return &m_Value; }

    // False (with a warning) when this peer may not write it, or the value is too long to send.
    bool Set(const T& value) {
        if (!CheckWrite()) return false;
        if (!WireFits(value)) {
            RefuseOversize();
            return false;
        }
        if (value == m_Value) return true;
        if (!Live()) {
            m_Value = value;
            return true;
        }
        T previous = std::exchange(m_Value, value);
        MarkDirty();
        if (m_Handler) m_Handler(previous, m_Value);
        return true;
    }

    void SetChangeHandler(Handler handler) { m_Handler = std::move(handler); }

private:
    void WriteValue(WriteStream& stream) const override { WireWrite(stream, m_Value); }
    void ReadIncoming(ReadStream& stream) override {
        m_Incoming = m_Value;
        WireValue(stream, m_Incoming);
    }
    bool AdoptIncoming() override {
        if (m_Incoming == m_Value) return false;
        m_Previous = std::exchange(m_Value, m_Incoming);
        return true;
    }
    void AnnounceAdopted() override {
        if (m_Handler) m_Handler(m_Previous, m_Value);
    }

    T m_Value;
    T m_Incoming{};
    T m_Previous{};
    Handler m_Handler;
};

}  // namespace eng
