#include "device/still_image_backend.h"

#include <sti.h>

#include <cstring>
#include <string>

#include "device/backend_common.h"
#include "device/backend_state.h"
#include "device/cdb.h"
#include "frame/owners.h"
#include "device/event_monitor.h"
#include "device/request_completion.h"

using namespace sti_escape;

namespace {

constexpr char kStillImageLibrary[] = "sti.dll";
constexpr char kCreateInstanceName[] = "StiCreateInstance";
using CreateInstanceFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, IStillImageW**, IUnknown*);
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);

template <typename Fn>
Fn LookUp(HMODULE module, const char* name) {
    FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

BOOL IsWow64() {
    auto isWow64Process = LookUp<IsWow64ProcessFn>(GetModuleHandleA("kernel32"), "IsWow64Process");
    BOOL wow64 = FALSE;
    if (!isWow64Process || !isWow64Process(GetCurrentProcess(), &wow64)) {
        return FALSE;
    }
    return wow64;
}

void ReleaseOpenDevice() {
    BackendState& backend = Backend();
    backend.device.reset();
    backend.holdFlag = 0;
    backend.protocolKind = 0;
    backend.eventMode = 0;
}

// A description in the ANSI code page, cut to at most maxBytes without
// splitting a double-byte character.
void ToAnsi(const WCHAR* text, char* out, size_t maxBytes) {
    out[0] = '\0';
    if (!text) {
        return;
    }
    int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return;
    }
    std::string ansi(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &ansi[0], needed, nullptr, nullptr);
    size_t length = 0;
    while (length < maxBytes && ansi[length]) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[length])) ? 2 : 1;
        if (length + step > maxBytes || (step == 2 && !ansi[length + 1])) {
            break;
        }
        length += step;
    }
    memcpy(out, ansi.data(), length);
    out[length] = '\0';
}

// Runs a 6-byte command, whose CDB and data the caller has set, on a device
// being probed, locking it for the call.
uint8_t RunProbeCommand(IStiDevice* device, uint8_t protocolKind, ScsiRequestBlock& block) {
    block.command = kSrbExecuteCommand;
    block.senseLength = cdb::kSenseBytes;
    block.cdbLength = cdb::kCdb6Bytes;
    uint32_t holdFlag = 0;
    ExecuteContext context = {device, &block, protocolKind, &holdFlag};
    return Backend().vector->executeRequest(context);
}

uint8_t ProbeTestUnitReady(IStiDevice* device, uint8_t protocolKind) {
    ScsiRequestBlock block = {};
    cdb::BuildTestUnitReady(block.cdb);
    return RunProbeCommand(device, protocolKind, block);
}

uint8_t ProbeInquiry(IStiDevice* device, uint8_t protocolKind,
                     uint8_t (&inquiry)[cdb::kInquiryBytes]) {
    ScsiRequestBlock block = {};
    cdb::BuildInquiry(block.cdb, cdb::kInquiryBytes);
    block.flags = kSrbDataIn;
    block.dataLength = cdb::kInquiryBytes;
    block.data = inquiry;
    return RunProbeCommand(device, protocolKind, block);
}

const InquiryPattern* FirstInquiryMatch(const PatternTables& tables, const uint8_t* inquiry) {
    for (uint32_t i = 0; i < tables.inquiryCount; ++i) {
        if (InquiryPatternMatches(tables.inquiry[i], inquiry)) {
            return &tables.inquiry[i];
        }
    }
    return nullptr;
}

// Asks one device that a description pattern chose for its INQUIRY data and
// fills record when an inquiry pattern accepts it.
bool ProbeDevice(const PatternTables& tables, const STI_DEVICE_INFORMATIONW& info,
                 DeviceRecord& record) {
    BackendState& backend = Backend();
    WCHAR name[STI_MAX_INTERNAL_NAME_LENGTH + 1];
    memcpy(name, info.szDeviceInternalName, sizeof(info.szDeviceInternalName));
    name[STI_MAX_INTERNAL_NAME_LENGTH] = L'\0';
    ComRef<IStiDevice> device;
    if (FAILED(backend.instance->CreateDevice(name, STI_DEVICE_CREATE_STATUS, device.out(),
                                              nullptr))) {
        return false;
    }
    uint8_t protocolKind = 0;
    uint32_t query = backend.vector->protocolQuery(device.get(), &protocolKind);
    // A busy device (lock refused) is not asked; an offline one cannot answer.
    if (query != kBackendOk) {
        return false;
    }
    if (ProbeTestUnitReady(device.get(), protocolKind) == kSrbBusy) {
        return false;
    }
    uint8_t inquiry[cdb::kInquiryBytes] = {};
    if (ProbeInquiry(device.get(), protocolKind, inquiry) != kSrbComplete) {
        return false;
    }
    if (!FirstInquiryMatch(tables, inquiry)) {
        return false;
    }
    memset(&record, 0, sizeof(record));
    memcpy(record.inquiry, inquiry, cdb::kInquiryBytes);
    record.connectionKind =
        info.dwHardwareConfiguration == STI_HW_CONFIG_SCSI ? kConnectionScsi : kConnectionOther;
    memcpy(record.deviceName, info.szDeviceInternalName, sizeof(record.deviceName));
    if (record.connectionKind == kConnectionOther) {
        uint8_t connectionClass = 0;
        if (backend.vector->connectionClassQuery(device.get(), &connectionClass) != kBackendOk) {
            return false;
        }
        record.connectionClass = connectionClass >= 1 && connectionClass <= 3 ? connectionClass : 0;
    }
    return true;
}

}  // namespace

BackendState& Backend() {
    static BackendState& state = *new BackendState;
    return state;
}

uint32_t BackendStart() {
    BackendState& backend = Backend();
    if (backend.instance) {
        BackendStop();
    }
    ClearEventMonitor();
    if (!backend.module) {
        GetModuleHandleExA(0, kStillImageLibrary, backend.module.out());
    }
    if (!backend.module) {
        backend.module.reset(LoadLibraryA(kStillImageLibrary));
    }
    auto createInstance = LookUp<CreateInstanceFn>(backend.module.get(), kCreateInstanceName);
    if (!createInstance) {
        return 0;
    }
    IStillImageW* instance = nullptr;
    if (FAILED(createInstance(GetModuleHandleA(nullptr), STI_VERSION_REAL, &instance, nullptr)) ||
        !instance) {
        return 0;
    }
    backend.instance.reset(instance);
    backend.lock.Initialize();
    backend.wow64 = IsWow64();
    backend.vector = backend.wow64 ? &kWow64Backend : &kNativeBackend;
    return 1;
}

void BackendStop() {
    BackendState& backend = Backend();
    StopEventMonitor();
    BackendRelease();
    ReleaseOpenDevice();
    backend.instance.reset();
    backend.lock.reset();
}

uint32_t BackendEnumerate(const PatternTables& tables, uint32_t* count, DeviceRecord* records) {
    BackendState& backend = Backend();
    if (!backend.instance) {
        return 0;
    }
    DWORD items = 0;
    void* buffer = nullptr;
    if (FAILED(backend.instance->GetDeviceList(StiDeviceTypeDefault, 0, &items, &buffer))) {
        return 0;
    }
    LocalOwner list(buffer);
    const auto* devices = static_cast<const STI_DEVICE_INFORMATIONW*>(buffer);
    uint32_t found = 0;
    for (DWORD i = 0; devices && i < items && found < kMaxListedDevices; ++i) {
        char vendor[kVendorDescriptionChars + 1];
        char description[kDeviceDescriptionChars + 1];
        ToAnsi(devices[i].pszVendorDescription, vendor, kVendorDescriptionChars);
        ToAnsi(devices[i].pszDeviceDescription, description, kDeviceDescriptionChars);
        // The first description pattern under which the device is accepted
        // lists it; later patterns must not list the same device again.
        for (uint32_t p = 0; p < tables.descriptionCount; ++p) {
            if (DescriptionPatternMatches(tables.description[p], vendor, description) &&
                ProbeDevice(tables, devices[i], records[found])) {
                ++found;
                break;
            }
        }
    }
    *count = found;
    return 1;
}

uint32_t BackendOpen(const DeviceRecord& record) {
    BackendState& backend = Backend();
    if (!backend.instance) {
        return kBackendFailed;
    }
    // The monitor uses the device: it stops before the device is released.
    StopEventMonitor();
    BackendRelease();
    ReleaseOpenDevice();
    WCHAR name[kDeviceNameUnits + 1];
    memcpy(name, record.deviceName, sizeof(record.deviceName));
    name[kDeviceNameUnits] = L'\0';
    // What a failed call leaves in its out-parameter is not a device to release.
    IStiDevice* created = nullptr;
    if (FAILED(backend.instance->CreateDevice(name, STI_DEVICE_CREATE_STATUS, &created, nullptr))) {
        return kBackendCannotCreate;
    }
    backend.device.reset(created);
    uint32_t result = backend.vector->protocolQuery(backend.device.get(), &backend.protocolKind);
    if (result != kBackendOk) {
        return result;
    }
    return backend.vector->eventModeQuery(backend.device.get(), &backend.eventMode);
}

void BackendExecute(ScsiRequestBlock* block) {
    BackendState& backend = Backend();
    if (!backend.device) {
        CompleteRequest(*block, kSrbError);
        return;
    }
    ExecuteContext context = {backend.device.get(), block, backend.protocolKind, &backend.holdFlag};
    backend.vector->executeRequest(context);
}

uint32_t BackendHold() {
    BackendState& backend = Backend();
    if (!backend.instance || !backend.device || !backend.lock) {
        return kBackendFailed;
    }
    if (backend.eventMode != kEventModeHeld) {
        return kBackendOk;
    }
    SectionGuard guard(backend.lock.get());
    if (backend.holdFlag) {
        return kBackendOk;
    }
    HRESULT locked = LockWithinWait(backend.device.get());
    if (FAILED(locked)) {
        return LockFailure(locked);
    }
    backend.holdFlag = 1;
    return kBackendOk;
}

void BackendRelease() {
    BackendState& backend = Backend();
    if (!backend.instance || !backend.device || !backend.lock ||
        backend.eventMode != kEventModeHeld) {
        return;
    }
    SectionGuard guard(backend.lock.get());
    if (backend.holdFlag) {
        backend.device->UnLockDevice();
        backend.holdFlag = 0;
    }
}
