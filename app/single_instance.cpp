#include "app/single_instance.h"

#include <sddl.h>

#include "frame/owners.h"

InstanceMutex CreateInstanceMutex(const std::string& name, const InstanceMutexCalls& calls) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorA(kInstanceMutexSecurity, SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    LocalOwner descriptorOwner(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    InstanceMutex mutex;
    // Without a descriptor the mutex gets the default security, as before.
    mutex.handle = calls.create(descriptor ? &attributes : nullptr, FALSE, name.c_str());
    DWORD error = GetLastError();
    if (mutex.handle) {
        mutex.existed = error == ERROR_ALREADY_EXISTS;
        return mutex;
    }
    if (error == ERROR_ACCESS_DENIED) {
        mutex.handle = calls.open(SYNCHRONIZE, FALSE, name.c_str());
    }
    mutex.existed = true;
    return mutex;
}
