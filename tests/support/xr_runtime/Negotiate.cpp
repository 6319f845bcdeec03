// The loader's handshake and the table of entry points. The two negotiation records are in no
// packaged header; they are laid out as the loader's documented interface gives them.

#include <cstring>

#include "Calls.h"
#include "ScriptedRuntime.h"

namespace {

// Answers the OpenXR loader's handshake and resolves OpenXR entry points by name. The loader calls
// the exported negotiation function, which checks both records and hands back the address of
// ProcAddr; later lookups go through ProcAddr to GetInstanceProcAddr and on to Lookup. Lookup
// compares the name with the entries of SCRIPTED_CALLS, so a call missing from that list is
// reported as unsupported.
enum XrLoaderInterfaceStructs {
    XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
    XR_LOADER_INTERFACE_STRUCT_LOADER_INFO = 1,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST = 2,
    XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST = 3,
};

constexpr uint32_t k_LoaderInfoVersion = 1;
constexpr uint32_t k_RuntimeInfoVersion = 1;
constexpr uint32_t k_LoaderRuntimeInterface = 1;

// Filled in by the loader's own binary, so the order and types of the fields must match its
// layout; structSize is checked against sizeof during negotiation.
struct XrNegotiateLoaderInfo {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t minInterfaceVersion;
    uint32_t maxInterfaceVersion;
    XrVersion minApiVersion;
    XrVersion maxApiVersion;
};

struct XrNegotiateRuntimeRequest {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t runtimeInterfaceVersion;
    XrVersion runtimeApiVersion;
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

XRAPI_ATTR XrResult XRAPI_CALL ProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function) {
    return scripted::GetInstanceProcAddr(instance, name, function);
}

}  // namespace

#define SCRIPTED_DECLARE(name) extern "C" PFN_##name scripted_##name();
SCRIPTED_CALLS(SCRIPTED_DECLARE)
#undef SCRIPTED_DECLARE

namespace scripted {

PFN_xrVoidFunction Lookup(const char* name) {
// An entry xrWaitFrame, for example, expands to a comparison with that name and a call of
// scripted_xrWaitFrame(), which returns the function's address.
#define SCRIPTED_LOOKUP(call) \
    if (std::strcmp(name, #call) == 0) return reinterpret_cast<PFN_xrVoidFunction>(scripted_##call());
    SCRIPTED_CALLS(SCRIPTED_LOOKUP)
#undef SCRIPTED_LOOKUP
    if (std::strcmp(name, "xrGetInstanceProcAddr") == 0) return reinterpret_cast<PFN_xrVoidFunction>(&ProcAddr);
    return nullptr;
}

XrResult GetInstanceProcAddr(XrInstance, const char* name, PFN_xrVoidFunction* function) {
    if (!name || !function) return XR_ERROR_VALIDATION_FAILURE;
    *function = Lookup(name);
    // A failed lookup leaves null in *function besides returning the error.
    return *function ? XR_SUCCESS : XR_ERROR_FUNCTION_UNSUPPORTED;
}

}  // namespace scripted

extern "C" __attribute__((visibility("default"))) XrResult xrNegotiateLoaderRuntimeInterface(
    const XrNegotiateLoaderInfo* loaderInfo, XrNegotiateRuntimeRequest* runtimeRequest) {
    // Version 1 has to lie within the loader's range: 1 to 3 passes, 2 to 3 is refused. On refusal
    // runtimeRequest is left as it came.
    if (!loaderInfo || !runtimeRequest || loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
        loaderInfo->structVersion != k_LoaderInfoVersion || loaderInfo->structSize != sizeof(XrNegotiateLoaderInfo) ||
        runtimeRequest->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST ||
        runtimeRequest->structVersion != k_RuntimeInfoVersion ||
        runtimeRequest->structSize != sizeof(XrNegotiateRuntimeRequest) ||
        loaderInfo->minInterfaceVersion > k_LoaderRuntimeInterface ||
        loaderInfo->maxInterfaceVersion < k_LoaderRuntimeInterface) {
        return XR_ERROR_INITIALIZATION_FAILED;
    }
    runtimeRequest->runtimeInterfaceVersion = k_LoaderRuntimeInterface;
    runtimeRequest->runtimeApiVersion = XR_CURRENT_API_VERSION;
    runtimeRequest->getInstanceProcAddr = &ProcAddr;
    return XR_SUCCESS;
}
