/*
 * Rereads the settings and saves them again, reporting a failed read and keeping the save silent.
 */
#include "jobs/model_settings.h"

#include "settings/settings.h"
#include "texts/coded_message.h"

namespace {

constexpr char kArrivalReadFailed[] = "2001";
constexpr char kArrivalReadDetail[] = "1001";

}  // namespace

ModelSettings RefreshSettingsForModel() {
    // The switch is checked before the read; read and saved start false, so an early return
    // reports both as failed.
    ModelSettings result{false, false, IsCustomJobSwitchChanged() != 0};
    if (!ReadSettings()) {
        ShowSystemError(kArrivalReadFailed, kArrivalReadDetail);
        return result;
    }
    result.read = true;
    // SaveSettings reports its own failure; here it must stay silent.
    SuppressMessages();
    result.saved = SaveSettings();
    ClearMessageShown();
    return result;
}
