#pragma once
// Everything that lives in the scene and can be destroyed (objects and components) carries a handle
// id: a slot in one process-wide table plus that slot's generation. A slot is reused only with a new
// generation, so an id is never handed out twice and a stale id finds nothing.

#include <cstdint>

namespace eng {

class SceneItem {
public:
    SceneItem();
    virtual ~SceneItem();
    SceneItem(const SceneItem&) = delete;
    SceneItem& operator=(const SceneItem&) = delete;

    // Never 0; unique for the life of the process.
    uint64_t HandleId() const { return m_HandleId; }

    // The live item with this id, or nullptr once it has been destroyed (or for 0).
    static SceneItem* Find(uint64_t handleId);
    // How many items are alive, for tests that look for leaks.
    static int LiveCount();

private:
    uint64_t m_HandleId;
};

}  // namespace eng
