// Start-up order, and nothing else.

#include "engine/scene/Application.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

int main(int argc, char** argv) {
    eng::SetProcessArguments(argc, argv);
    eng::LogInfo("[Quillmarch] starting");
    const int exitCode = eng::Application::Run();
    eng::LogInfo("[Quillmarch] stopped with exit code {}", exitCode);
    return exitCode;
}
