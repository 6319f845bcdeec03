#pragma once
// The build-time channel. A playtest build speaks its own protocol on its own single room and
// keeps the refusal scoring off, so testers never meet players of the regular build. The regular
// build is the default; a playtest build defines QM_PLAYTEST_BUILD.

#include <string_view>

namespace qm {

struct BuildChannel {
#ifdef QM_PLAYTEST_BUILD
    static constexpr bool Playtest = true;
#else
    static constexpr bool Playtest = false;
#endif
    static constexpr std::string_view PlaytestProtocol = "quillmarch-playtest-2";
    static constexpr int PlaytestShard = 5;
};

}  // namespace qm
