#pragma once
// The flat, immediate-mode interface drawn over the window: every pass the interface is built anew
// by whoever subscribes to Build, then drawn into the window after the frame's cameras and before it
// is shown, so it never lands in a picture a camera reads. Without a window there is nothing to draw
// into; a headless instance still runs passes on demand, for tests.
//
// Sources: ImmediateGui.cpp (context, window layer, passes), GuiWidgets.cpp (the widgets).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/GuiWidgets.h"
#include "engine/math/Vector.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/Event.h"

namespace eng {

class RenderSystem;

class ImmediateGui final : public EngineSystem {
public:
    static constexpr float k_FontSize = 16.0f;       // px of the interface's text
    static constexpr float k_SmallFontSize = 13.5f;  // px of secondary text

    // Adds the interface to the application when the render system has a window; nothing otherwise.
    static ImmediateGui* Install();
    static ImmediateGui* Instance();

    // With a render system that has a window the interface draws into it; with none it is headless.
    explicit ImmediateGui(RenderSystem* render);
    ~ImmediateGui() override;
    ImmediateGui(const ImmediateGui&) = delete;
    ImmediateGui& operator=(const ImmediateGui&) = delete;

    bool Headless() const { return m_Render == nullptr; }

    // Raised once per pass, inside it: the interface is built here.
    Event<> Build;

    // A headless pass over a screen of `size` px, `seconds` after the last one.
    void Pass(Vec2 size, float seconds);
    // Headless input, taken by the next pass.
    void MoveMouse(Vec2 position);
    void SetMouseDown(bool down);
    void TypeText(std::string_view text);

    // What the last pass built, in order.
    const std::vector<GuiItem>& LastPass() const { return m_LastPass; }
    // The first item of the last pass whose text is `text`; none otherwise.
    const GuiItem* Find(std::string_view text) const;
    int Passes() const { return m_Passes; }
    // The screen the pass being built covers, px.
    Vec2 PassSize() const { return m_PassSize; }

    void OnShutdown() override;

private:
    void DrawIntoWindow();
    void RunPass();

    RenderSystem* m_Render = nullptr;
    void* m_Context = nullptr;  // ImGuiContext
    bool m_WindowLayer = false;
    std::vector<GuiItem> m_LastPass;
    int m_Passes = 0;
    Vec2 m_PassSize{0.0f};
    Subscription m_DrawSubscription;
};

}  // namespace eng
