// PageLoaderCheck: asks the firmware's text menu to hand the device to its page loader, then asks the
// bootloader who it is. Posts one GeneralEvent to its handler: "RESULT_OK" when the page loader
// answers, "RESULT_ERROR" for any other boot state, "RESULT_TIMEOUT" when nothing answers.
#pragma once

#include "comm/device/boot/BootStateDetector.h"

#include <wx/event.h>

#include <memory>

class PageLoaderCheck : public CommunicationControllerClient, public BootStateListener, public TimeoutListener
{
public:
    static constexpr const char* ResultOk = "RESULT_OK";
    static constexpr const char* ResultError = "RESULT_ERROR";
    static constexpr const char* ResultTimeout = "RESULT_TIMEOUT";
    /// Pause after the request before the bootloader is asked: the menu restarts into it.
    static constexpr int SettleMs = 200;
    /// How long the bootloader is asked, again and again, before the check gives up.
    static constexpr int AnswerTimeoutMs = 3000;

    PageLoaderCheck(wxEvtHandler* handler, int eventId);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;

    void OnBootStateDetected(const FirmwareInfo& info) override;
    void OnTimeout() override;

private:
    enum Step
    {
        SEND_REQUEST,
        SETTLE,
        ASK,
        DONE
    };
    void post(const char* result);

    wxEvtHandler* m_handler;
    int m_eventId;
    Step m_step = SEND_REQUEST;
    std::unique_ptr<BootStateDetector> m_detector;
    const char* m_result = ResultTimeout;
};
