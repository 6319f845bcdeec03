#pragma once
// Text in the world: rich text (see RichText.h) laid out in lines in the object's x-y plane, read
// from its -z side, drawn from a font's distance fields so that it stays sharp up close. A font
// size of s makes one em s / 10 metres tall (times the font's scale), so one line is
// s x 0.1 x scale x (ascent - descent) / pointSize metres.
// The text's colour goes through the renderer's property block, so recolouring touches no mesh; the
// mesh is laid out again only when the text, size, alignment or font changes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/RichText.h"

namespace eng {

class Font;
struct FontMetrics;

enum class TextAlign : uint8_t { Left, Center, Right };

class TextRenderer final : public Renderer {
public:
    TextRenderer();
    ~TextRenderer() override;

    // The default font, when none is set, is DejaVu Sans; the font's own material is used unless a
    // material was given.
    void SetFont(std::shared_ptr<Font> font);
    const std::shared_ptr<Font>& GetFont() const { return m_Font; }
    // The face measures of the font, or nothing without one.
    const FontMetrics* Metrics() const;

    // True when the text differed (and the mesh will be laid out again).
    bool SetText(std::string_view text);
    const std::string& Text() const { return m_Text; }
    void SetColor(Color color);
    Color GetColor() const { return m_Color; }
    // Sizes that are not finite or not positive are refused.
    bool SetFontSize(float size);
    float FontSize() const { return m_FontSize; }
    void SetRichText(bool rich);
    bool RichText() const { return m_Rich; }
    void SetAlignment(TextAlign align);
    TextAlign Alignment() const { return m_Align; }
    // Metres per font size unit: one font size unit is this many metres of line height.
    float LineHeightPerSize() const;

    // The laid-out extent in the object's space (metres), and the number of lines.
    Vec2 TextSize();
    int LineCount();
    // Layouts done so far: a test can tell that an unchanged text did not lay out again.
    int LayoutCount() const { return m_Layouts; }

    Bounds WorldBounds() const override;
    const Mesh* DrawMesh() override;
    Mat4 DrawMatrix() const override;

private:
    void Layout();

    std::shared_ptr<Font> m_Font;
    std::string m_Text;
    Color m_Color = Color::White();
    float m_FontSize = 1.0f;
    bool m_Rich = true;
    TextAlign m_Align = TextAlign::Center;
    bool m_Dirty = true;
    bool m_OwnMaterial = false;
    int m_Layouts = 0;
    int m_Lines = 0;
    Vec2 m_Size{0.0f};
    std::shared_ptr<Mesh> m_Mesh;
    std::vector<RichChar> m_Chars;
    std::vector<Vec3> m_Positions;
    std::vector<Vec2> m_UVs;
    std::vector<Color32> m_Colors;
    std::vector<uint32_t> m_Indices;
};

}  // namespace eng
