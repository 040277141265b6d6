#include "comm/device/QuorDeviceController.h"
#include "comm/device/boot/BootStateDetector.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"

DeviceControllerHooks DeviceControllerHooks::defaults()
{
    DeviceControllerHooks hooks;
    hooks.triggerFrameLink = [](QuorDeviceController* owner, VEZADescriptor* descriptor,
                                MegatuneConfig* config) {
        return std::unique_ptr<TriggerFrameLink>(
            std::make_unique<TriggerFrameLinkAdapter>(owner, descriptor, config));
    };
    // One query, no flood: the bootloader is already running when the controller asks who it is.
    hooks.bootStateDetector = [](BootStateListener* listener, TimeoutListener* timeoutListener) {
        return static_cast<CommunicationControllerClient*>(
            new BootStateDetector(listener, timeoutListener, false, false));
    };
    return hooks;
}
