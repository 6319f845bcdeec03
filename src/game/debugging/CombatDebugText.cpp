// The hit label's lines. Every name comes from a byte that crossed the network, so a byte that names
// nothing prints as its number instead of indexing past a table.

#include <fmt/format.h>

#include <iterator>

#include "game/debugging/CombatDebugView.h"
#include "game/server/rulings/CombatNames.h"
#include "game/ui/DesktopHudText.h"

namespace qm {

void CombatDebugView::LabelText(const HitReport& r, std::string& out) {
    out.clear();
    auto to = std::back_inserter(out);
    fmt::format_to(to, "{} {}\n", DesktopHudText::ImpactName(r.impactType), DesktopHudText::RegionName(r.region));
    fmt::format_to(to, "{:.1f} m/s  E {:.0f} J  align {:.2f}\n", r.contactSpeed, r.energy, r.alignment);
    fmt::format_to(to, "pen {:.1f} cm (path {:.1f} / energy {:.1f})\n", r.depthCm, r.pathDepthCm, r.energyDepthCm);
    if (r.organMask != 0) {
        out += "organs:";
        for (int organ = 0; organ < k_OrganCount; ++organ) {
            if ((r.organMask & (1u << organ)) == 0) continue;
            out += ' ';
            out += CombatNames::Of(static_cast<OrganType>(organ));
        }
        out += '\n';
    }
    if (r.blocked) {
        out += "BLOCKED";
        return;
    }
    fmt::format_to(to, "DMG {:.1f}", r.damage);
    if (r.bleedRate > 0.0f) fmt::format_to(to, "  bleed {:.2f}/s", r.bleedRate);
    if (r.killed) out += "  KILL";
}

}  // namespace qm
