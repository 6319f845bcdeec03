#include "game/core/CommandLine.h"

#include "engine/system/ProcessState.h"

namespace qm {

std::vector<std::string> CommandLine::s_Args;
bool CommandLine::s_Loaded = false;

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Byte by byte, folding only ASCII letters: options are ASCII, and a byte of a multi-byte
// character must never match a letter.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

}  // namespace

void CommandLine::Load() {
    if (s_Loaded) return;
    static bool s_ResetRegistered = false;
    if (!s_ResetRegistered) {
        s_ResetRegistered = true;
        // Tests change the process arguments between cases; the cache must then be read again.
        eng::RegisterProcessReset([] {
            s_Args.clear();
            s_Loaded = false;
        });
    }
    s_Args = eng::ProcessArguments();
    s_Loaded = true;
}

const std::vector<std::string>& CommandLine::Args() {
    Load();
    return s_Args;
}

bool CommandLine::Has(std::string_view flag) {
    for (const std::string& argument : Args()) {
        if (EqualsIgnoringCase(argument, flag)) return true;
    }
    return false;
}

std::string CommandLine::Get(std::string_view flag, std::string_view fallback) {
    const std::vector<std::string>& args = Args();
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (EqualsIgnoringCase(args[i], flag)) return args[i + 1];
    }
    return std::string(fallback);
}

}  // namespace qm
