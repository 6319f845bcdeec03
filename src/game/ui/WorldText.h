#pragma once
// A text label in the world: player names, death lines, the start splash, board captions. It sizes
// its text so that one line is `lineHeight` metres tall, turns to face the main camera when
// `billboard` is set, and passes text on only when it changed, because boards set every text on
// every refresh.
// The text itself is drawn by the rich-text component on the same object; a label without one
// stays unprepared and ignores what it is given.

#include <string>
#include <string_view>

#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace eng {
class Camera;
class TextRenderer;
}  // namespace eng

namespace qm {

class WorldText final : public eng::Component {
public:
    bool billboard = true;
    float lineHeight = 0.03f;  // m: the height of one line of text

    // The text is replaced only when it differs; the colour is always set.
    void SetText(std::string_view text, eng::Color color);
    void SetColor(eng::Color color);
    // The current text, or empty without a text component.
    std::string Text() const;
    bool Ready() const { return m_Ready; }

    // `text` made to draw exactly as it stands inside rich text: each "<" is followed by an empty
    // bold span, so nothing after it can read as a tag. Names typed by other players go through it.
    static std::string Literal(std::string_view text);

    // The camera labels turn to: the first enabled camera tagged "MainCamera", or nothing.
    static eng::Camera* MainCamera();

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    void Prepare();

    bool m_Ready = false;
};

}  // namespace qm
