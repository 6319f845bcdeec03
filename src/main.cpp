// Start-up order, and nothing else.

#include "engine/system/Log.h"

int main() {
    eng::LogInfo("[Quillmarch] starting");
    return 0;
}
