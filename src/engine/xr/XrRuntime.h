#pragma once
// The loader's side of a headset: the instance with the OpenGL binding and the head-mounted system
// it reports. Made once at start; without a runtime or a headset there is nothing, and one line says
// why.

#include <openxr/openxr.h>

#include <memory>
#include <string>

namespace eng::xr {

class Runtime {
public:
    // The runtime and its headset, or nothing (logged) when the loader finds no runtime, the runtime
    // lacks the OpenGL binding, or no headset is there.
    static std::unique_ptr<Runtime> Find(const std::string& applicationName);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    XrInstance Instance() const { return m_Instance; }
    XrSystemId System() const { return m_System; }
    const std::string& RuntimeName() const { return m_RuntimeName; }
    const std::string& SystemName() const { return m_SystemName; }
    // The runtime's wish for the OpenGL version, which must be heard before a session; false
    // (logged) when the context offered is older than its least.
    bool AcceptsOpenGl(int major, int minor) const;
    XrPath Path(const char* text) const;

private:
    Runtime() = default;

    XrInstance m_Instance = XR_NULL_HANDLE;
    XrSystemId m_System = XR_NULL_SYSTEM_ID;
    std::string m_RuntimeName;
    std::string m_SystemName;
};

}  // namespace eng::xr
