/*
 * Adds one set of drawing counts to another, field by field; a new counter needs its own line to
 * be summed.
 */
#include "engine/render/FrameStats.h"

namespace eng {

FrameStats& FrameStats::operator+=(const FrameStats& other) {
    cameras += other.cameras;
    drawCalls += other.drawCalls;
    triangles += other.triangles;
    instances += other.instances;
    culled += other.culled;
    shadowDrawCalls += other.shadowDrawCalls;
    shadowTriangles += other.shadowTriangles;
    skipped += other.skipped;
    return *this;
}

}  // namespace eng
