#pragma once
// An event with a list of subscribers, called in the order they subscribed. Subscribers may come and
// go while it is being raised: one removed during a raise is not called later in that raise, one
// added during a raise is first called at the next. Subscribing gives a token that unsubscribes when
// it is destroyed; the token may outlive the event.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {

// What a token needs from any event, whatever its arguments.
class EventListBase {
public:
    virtual ~EventListBase() = default;
    virtual void Remove(uint64_t id) = 0;
};

}  // namespace detail

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventListBase> list, uint64_t id) : m_List(std::move(list)), m_Id(id) {}
    ~Subscription() { Unsubscribe(); }
    Subscription(Subscription&& other) noexcept : m_List(std::move(other.m_List)), m_Id(std::exchange(other.m_Id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Unsubscribe();
            m_List = std::move(other.m_List);
            m_Id = std::exchange(other.m_Id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void Unsubscribe() {
        if (m_Id == 0) return;
        if (auto list = m_List.lock()) list->Remove(m_Id);
        m_List.reset();
        m_Id = 0;
    }
    // True while this token still holds a subscription (the event may have gone meanwhile).
    bool Active() const { return m_Id != 0 && !m_List.expired(); }

private:
    std::weak_ptr<detail::EventListBase> m_List;
    uint64_t m_Id = 0;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : m_List(std::make_shared<List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        const uint64_t id = m_List->Add(std::move(handler));
        return Subscription(m_List, id);
    }

    // Calls every subscriber present when the raise began and not removed since.
    void Raise(Args... args) {
        // Held so that a subscriber that destroys the event's owner does not pull the list away.
        const std::shared_ptr<List> list = m_List;
        const size_t count = list->entries.size();
        ++list->raising;
        for (size_t i = 0; i < count; ++i) {
            // Entries are held by pointer, so one added meanwhile cannot move this one.
            Entry& entry = *list->entries[i];
            if (entry.live) entry.handler(args...);
        }
        --list->raising;
        list->Compact();
    }

    int SubscriberCount() const {
        int live = 0;
        for (const auto& entry : m_List->entries) live += entry->live ? 1 : 0;
        return live;
    }

private:
    struct Entry {
        uint64_t id = 0;
        Handler handler;
        bool live = true;
    };

    struct List final : detail::EventListBase {
        std::vector<std::unique_ptr<Entry>> entries;
        uint64_t nextId = 1;
        int raising = 0;
        bool dirty = false;

        uint64_t Add(Handler handler) {
            auto entry = std::make_unique<Entry>();
            entry->id = nextId++;
            entry->handler = std::move(handler);
            entries.push_back(std::move(entry));
            return entries.back()->id;
        }
        void Remove(uint64_t id) override {
            for (auto& entry : entries) {
                if (entry->id != id) continue;
                entry->live = false;
                dirty = true;
            }
            Compact();
        }
        // A removed handler may be the one running right now, so it is freed only once no raise is
        // under way.
        void Compact() {
            if (raising > 0 || !dirty) return;
            std::erase_if(entries, [](const std::unique_ptr<Entry>& entry) { return !entry->live; });
            dirty = false;
        }
    };

    std::shared_ptr<List> m_List;
};

}  // namespace eng
