#include "engine/scene/SceneItem.h"

#include <limits>
#include <vector>

namespace eng {
namespace {

struct Slot {
    SceneItem* item = nullptr;
    uint32_t generation = 0;
};

// The table outlives every item: it is never reset, which is what keeps ids unique across the
// process resets that tests make.
struct HandleTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int live = 0;
};

HandleTable& Table() {
    // Never destroyed: the scene's own statics (the templates' holding place among them) may be
    // torn down after it at exit, and each item leaves the table as it goes.
    static HandleTable* const table = new HandleTable();
    return *table;
}

constexpr uint32_t SlotOf(uint64_t id) { return static_cast<uint32_t>(id & 0xffffffffu); }
constexpr uint32_t GenerationOf(uint64_t id) { return static_cast<uint32_t>(id >> 32); }

}  // namespace

SceneItem::SceneItem() {
    HandleTable& table = Table();
    uint32_t slot = 0;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    Slot& entry = table.slots[slot];
    ++entry.generation;  // generation 0 is never live, so id 0 means none
    entry.item = this;
    ++table.live;
    m_HandleId = (static_cast<uint64_t>(entry.generation) << 32) | slot;
}

SceneItem::~SceneItem() {
    HandleTable& table = Table();
    Slot& entry = table.slots[SlotOf(m_HandleId)];
    entry.item = nullptr;
    --table.live;
    // A slot whose generation is spent is retired rather than wrapped, so no id comes back.
    if (entry.generation < std::numeric_limits<uint32_t>::max()) table.freeSlots.push_back(SlotOf(m_HandleId));
}

SceneItem* SceneItem::Find(uint64_t handleId) {
    if (handleId == 0) return nullptr;
    const HandleTable& table = Table();
    const uint32_t slot = SlotOf(handleId);
    if (slot >= table.slots.size()) return nullptr;
    const Slot& entry = table.slots[slot];
    return entry.generation == GenerationOf(handleId) ? entry.item : nullptr;
}

int SceneItem::LiveCount() { return Table().live; }

}  // namespace eng
