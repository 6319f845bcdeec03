/*
 * Shifts a label so its chosen edge stays at the anchor: a left-aligned text 0.3 wide gets its
 * middle 0.15 to the right.
 */
#include "game/ui/TextAnchor.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace qm {

void TextAnchor::Place() {
    eng::TextRenderer* drawn = GetComponent<eng::TextRenderer>();
    if (!drawn) return;
    const float width = drawn->TextSize().x;
    // A new anchor or edge alone moves nothing until the text is laid out again.
    if (drawn->LayoutCount() == m_Layouts) return;
    m_Layouts = drawn->LayoutCount();
    const float shift = edge == eng::TextAlign::Left    ? width * 0.5f
                        : edge == eng::TextAlign::Right ? -width * 0.5f
                                                        : 0.0f;
    GetTransform().SetLocalPosition({anchor.x + shift, anchor.y, anchor.z});
}

}  // namespace qm
