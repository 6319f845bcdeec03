#pragma once
// Every option of the program is read here: whether a flag is present and what follows it. Flags
// match whatever their case, so "-Server" and "-server" are the same option.

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class CommandLine {
public:
    // The process arguments as the system gave them; position 0 is the program's own path.
    static const std::vector<std::string>& Args();
    // True when any argument, the program path included, equals the flag.
    static bool Has(std::string_view flag);
    // The argument after the first occurrence of the flag that is not the last argument, whatever
    // it looks like; the fallback when there is none.
    static std::string Get(std::string_view flag, std::string_view fallback);

private:
    static void Load();

    static std::vector<std::string> s_Args;
    static bool s_Loaded;
};

}  // namespace qm
