#include "comm/device/QuorDeviceController.h"
#include "comm/device/boot/BootStateDetector.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"

DeviceControllerHooks DeviceControllerHooks::defaults()
{
    DeviceControllerHooks hooks;
    hooks.triggerFrameLink = [](QuorDeviceController* owner, VEZADescriptor* descriptor,
                                MegatuneConfig* config) {
        auto link = std::make_unique<TriggerFrameLinkAdapter>(owner, descriptor, config);
        // What is handed to the frame link past the device controller keeps to its rule all the same.
        link->controller().setAdmission(owner);
        return std::unique_ptr<TriggerFrameLink>(std::move(link));
    };
    // One query, no flood: the bootloader is already running when the controller asks who it is.
    hooks.bootStateDetector = [](BootStateListener* listener, TimeoutListener* timeoutListener) {
        return static_cast<CommunicationControllerClient*>(
            new BootStateDetector(listener, timeoutListener, false, false));
    };
    return hooks;
}
