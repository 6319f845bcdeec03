/*
 * Owns a Dear ImGui context and runs the interface in passes, each raising Build so that
 * subscribers can draw their widgets. With a window, SDL events feed ImGui through the render
 * system's event tap, and DrawOverWindow triggers a pass that is drawn with OpenGL. Without one,
 * the caller drives Pass and supplies the mouse and text itself. Either way RunPass keeps the
 * recorded widgets, which Find searches afterwards. Entry points make this object's context
 * current first, since ImGui works on one global context.
 */
#include "engine/gui/ImmediateGui.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Application.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

ImmediateGui* s_Instance = nullptr;

constexpr const char* k_GlslVersion = "#version 330 core";
constexpr float k_Rounding = 4.0f;  // px of the corners of boxes and buttons

// DejaVu Sans, regular then bold, when the system has it; the skin's own font otherwise.
void LoadFonts(ImGuiIO& io) {
    const std::filesystem::path folder = "/usr/share/fonts/truetype/dejavu";
    const std::filesystem::path regular = folder / "DejaVuSans.ttf";
    const std::filesystem::path bold = folder / "DejaVuSans-Bold.ttf";
    std::error_code error;
    // Both files must exist, as the widgets pick fonts by position: regular 0, bold 1, small 2.
    // The error_code overloads keep a failed lookup from throwing.
    if (std::filesystem::exists(regular, error) && std::filesystem::exists(bold, error)) {
        io.Fonts->AddFontFromFileTTF(regular.c_str(), ImmediateGui::k_FontSize);
        io.Fonts->AddFontFromFileTTF(bold.c_str(), ImmediateGui::k_FontSize);
        io.Fonts->AddFontFromFileTTF(regular.c_str(), ImmediateGui::k_SmallFontSize);
    } else {
        LogWarning("The interface uses its built-in font: DejaVu Sans is not installed");
        io.Fonts->AddFontDefault();
    }
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels builds the atlas, which ImGui needs before its first frame even when
    // no renderer is there to upload it. The pixels themselves are not used here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

// A dark, slightly translucent skin that keeps the world visible around the text.
void ApplySkin() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = k_Rounding;
    style.FrameRounding = k_Rounding;
    style.GrabRounding = k_Rounding;
    style.WindowPadding = ImVec2(12.0f, 10.0f);
    style.FramePadding = ImVec2(8.0f, 4.0f);
    style.ItemSpacing = ImVec2(8.0f, 6.0f);
    style.WindowBorderSize = 0.0f;
    // Multiplies the opacity of everything between BeginDisabled and EndDisabled.
    style.DisabledAlpha = 0.4f;
    ImVec4* colors = style.Colors;
    colors[ImGuiCol_WindowBg] = ImVec4(0.06f, 0.07f, 0.09f, 0.82f);
    colors[ImGuiCol_Button] = ImVec4(0.55f, 0.32f, 0.12f, 0.85f);
    colors[ImGuiCol_ButtonHovered] = ImVec4(0.72f, 0.44f, 0.16f, 1.0f);
    colors[ImGuiCol_ButtonActive] = ImVec4(0.86f, 0.55f, 0.2f, 1.0f);
    colors[ImGuiCol_FrameBg] = ImVec4(0.16f, 0.17f, 0.2f, 1.0f);
    colors[ImGuiCol_FrameBgHovered] = ImVec4(0.22f, 0.23f, 0.27f, 1.0f);
    colors[ImGuiCol_FrameBgActive] = ImVec4(0.26f, 0.27f, 0.32f, 1.0f);
    colors[ImGuiCol_ScrollbarGrab] = ImVec4(0.4f, 0.4f, 0.44f, 1.0f);
    colors[ImGuiCol_Separator] = ImVec4(0.35f, 0.33f, 0.3f, 0.8f);
    colors[ImGuiCol_TextSelectedBg] = ImVec4(0.72f, 0.44f, 0.16f, 0.5f);
}

}  // namespace

// Null without a window, or when the window layer did not start; in the latter case the new object
// is destroyed on return and takes its context down with it. On success the application's system
// list takes ownership.
ImmediateGui* ImmediateGui::Install() {
    RenderSystem* render = RenderSystem::Instance();
    if (render == nullptr || !render->HasWindow()) return nullptr;
    auto gui = std::make_unique<ImmediateGui>(render);
    if (!gui->m_WindowLayer) return nullptr;
    return static_cast<ImmediateGui*>(&Application::AddSystem(std::move(gui)));
}

ImmediateGui* ImmediateGui::Instance() { return s_Instance; }

ImmediateGui::ImmediateGui(RenderSystem* render) {
    IMGUI_CHECKVERSION();
    ImGuiContext* context = ImGui::CreateContext();
    m_Context = context;
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the interface is kept in a file between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    LoadFonts(io);
    ApplySkin();
    if (render != nullptr && render->HasWindow()) {
        auto* window = static_cast<SDL_Window*>(render->NativeWindow());
        if (ImGui_ImplSDL2_InitForOpenGL(window, render->NativeContext()) && ImGui_ImplOpenGL3_Init(k_GlslVersion)) {
            m_Render = render;
            // Stays false without a window or after a failed start, and this flag decides who runs
            // passes: DrawIntoWindow when true, Pass when false.
            m_WindowLayer = true;
            render->SetEventTap(
                [](const void* event) { ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event)); });
            m_DrawSubscription = render->DrawOverWindow.Subscribe([this] { DrawIntoWindow(); });
        } else {
            LogWarning("The interface cannot draw into the window");
        }
    }
    s_Instance = this;
}

ImmediateGui::~ImmediateGui() {
    OnShutdown();
    // A newer object may have taken the place, so only the current one clears it.
    if (s_Instance == this) s_Instance = nullptr;
}

// Runs at system shutdown and again from the destructor; the null context makes the second call do
// nothing. Drawing is unsubscribed first, so no pass can start during the teardown, and the
// backends go before the context that holds their state.
void ImmediateGui::OnShutdown() {
    if (m_Context == nullptr) return;
    m_DrawSubscription.Unsubscribe();
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_Context));
    if (m_WindowLayer) {
        // The render system may already be gone or replaced, and m_Render is then not to be
        // touched.
        if (RenderSystem::Instance() == m_Render) m_Render->SetEventTap({});
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        m_WindowLayer = false;
    }
    ImGui::DestroyContext(static_cast<ImGuiContext*>(m_Context));
    m_Context = nullptr;
    m_Render = nullptr;
}

// Widgets may be drawn only between NewFrame and Render, which is where Build is raised. The
// previous pass stays readable through Find while Build runs, since the new record replaces it
// only at the end.
void ImmediateGui::RunPass() {
    std::vector<GuiItem> record;
    detail::SetGuiRecord(&record);
    ImGui::NewFrame();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    m_PassSize = Vec2(size.x, size.y);
    Build.Raise();
    ImGui::Render();
    // The widgets hold a pointer to the local record, so it is withdrawn before the record is
    // moved away.
    detail::SetGuiRecord(nullptr);
    m_LastPass = std::move(record);
    ++m_Passes;
}

void ImmediateGui::DrawIntoWindow() {
    if (!m_WindowLayer) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_Context));
    // The backends go first: the SDL one sets the display size and elapsed time that
    // ImGui::NewFrame reads in RunPass.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    RunPass();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImmediateGui::Pass(Vec2 size, float seconds) {
    if (m_Context == nullptr || m_WindowLayer) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_Context));
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(size.x, size.y);
    // ImGui wants a positive time step, so zero or less becomes a sixtieth of a second.
    io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
    RunPass();
}

void ImmediateGui::MoveMouse(Vec2 position) {
    if (m_Context == nullptr) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_Context));
    ImGui::GetIO().MousePos = ImVec2(position.x, position.y);
}

// Only sets the state that the next pass reads. A click needs a pass with the button down and
// another after it is released; both changes before one pass would go unseen.
void ImmediateGui::SetMouseDown(bool down) {
    if (m_Context == nullptr) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_Context));
    ImGui::GetIO().MouseDown[0] = down;
}

// Characters queue up for the next pass and reach the field that is active then. The copy supplies
// the terminating zero that ImGui expects.
void ImmediateGui::TypeText(std::string_view text) {
    if (m_Context == nullptr) return;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_Context));
    ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
}

// Matches the whole text of any kind of widget and returns the first in drawing order, or null.
// The pointer leads into m_LastPass, so it holds only until the next pass ends.
const GuiItem* ImmediateGui::Find(std::string_view text) const {
    for (const GuiItem& item : m_LastPass) {
        if (item.text == text) return &item;
    }
    return nullptr;
}

}  // namespace eng
