// The device controller's base with a link worker over a serial port (the simulated ECU's pty): what a
// device client needs to run against a real line, without the detection of the full controller. Link
// failures go to `linkEvents`; stop and mode changes do nothing, a start's flags are recorded, and a restart
// of the detection (resume, also after a resume to a mode, which is recorded) is counted and handed to
// `onResume`, where a test sets what a real detection would find.
#pragma once

#include "tests/support/BareDeviceController.h"

#include <wx/event.h>

#include <functional>
#include <string>
#include <vector>

class PtyDeviceController : public PtyWorkerLink
{
public:
    /// A k7 ECU in `mode` at 115200 baud whose boot loader takes verified images (`bootType`) and which
    /// names `rates` as the ones it takes; `timeoutMs` bounds each answer the clients wait for.
    PtyDeviceController(const std::string& path, ECUInfo::EcuMode mode, wxEvtHandler* linkEvents = nullptr,
                        int timeoutMs = 1500, int bootType = ECUInfo::BOOT_VHEX,
                        const std::vector<int>& rates = {115200})
        : PtyWorkerLink(path, mode, timeoutMs, linkEvents)
    {
        m_supportedBaudrates = rates;
        m_deviceInfo.m_firmwareInfo.setBootType(bootType);
    }
    void start(int flags) override { starts.push_back(flags); }
    void resume(int) override
    {
        ++resumes;
        if (onResume)
            onResume();
    }
    /// Counted: the real controller restarts the detection or gives up after repeated time-outs.
    void timeout() override { ++timeouts; }
    /// As the real controller: the mode to come back to, then the link resumes.
    void resumeToMode(ECUInfo::EcuMode mode, int) override
    {
        resumedModes.push_back(mode);
        resume(0);
    }

    int resumes = 0;
    int timeouts = 0;
    std::vector<int> starts;
    std::vector<int> resumedModes;
    std::function<void()> onResume;
};
