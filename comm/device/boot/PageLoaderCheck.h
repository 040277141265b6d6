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
    /// After the first answer the loader still owes one banner to every other query of the flood; a
    /// line this long quiet has no more of them on the way (queries sent before the loader listened).
    static constexpr int DrainQuietMs = 500;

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
        DRAIN,
        DONE
    };
    void post(const char* result);
    /// Counts a byte of the loader's answers; tells the answers' form from the first banner.
    void countAnswer(unsigned char byte);
    /// Bytes the loader owes for all the queries sent (0 until the first answer told its form).
    unsigned owedBytes() const;

    wxEvtHandler* m_handler;
    int m_eventId;
    Step m_step = SEND_REQUEST;
    std::unique_ptr<BootStateDetector> m_detector;
    const char* m_result = ResultTimeout;
    unsigned m_queries = 0;
    /// Answer bytes read from the first 'A' of the first banner on.
    unsigned m_answerBytes = 0;
    /// Banner length of this loader: 17 ("AVR", device, boot state, 12 serial bytes) or 7 for the
    /// older form ("AVR", 'E', "FI1").
    unsigned m_bannerLength = 0;
};
