// FirmwareVerifier: the client that compares a device's flash page by page (bootloader checksums) with
// a firmware image; sensor-table patches explain differences on k7 pages 1 to 3, nothing else does.
#pragma once

#include "comm/device/boot/FirmwareData.h"
#include "comm/device/boot/FirmwarePatchVerifier.h"
#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/Recognizers.h"
#include "common/ProcessBase.h"

#include <atomic>

class FirmwareVerifier : public CommunicationControllerClient, public Interruptable
{
public:
    enum Step
    {
        FV_SEND_PAGE_ADDRESS,
        FV_WAIT_PAGE_ADDRESS_OK,
        FV_SEND_GET_CHECKSUM,
        FV_WAIT_CHECKSUM,
        FV_SEND_S,
        FV_WAIT_S,
        FV_WAIT_QUIET,
        FV_FINISHED
    };

    enum Result
    {
        RESULT_SUCCEEDED = 0,
        RESULT_DIFFERENT = 1,
        /// Aborted, or the bootloader stopped answering; told as a time-out.
        RESULT_NO_ANSWER = 2,
        /// The bootloader answered, but later than the link's time-out, every try of a page; told as a
        /// time-out with its reason.
        RESULT_ANSWERS_LATE = 3
    };

    /// Tries of one page whose answer missed the time-out while the bootloader answered the probe after it.
    static constexpr unsigned MaxLateTries = 3;
    /// Probes in a row that nothing at all answered before the link is told lost (DISCONNECTED): a probe
    /// answered late is answered.
    static constexpr unsigned SilentProbesBeforeLost = 3;
    /// Probes in a row that nothing answered before the verify gives up (the device does not come back).
    static constexpr unsigned MaxSilentProbes = 30;

    /// Loads the patch map of both kinds from the program folder.
    FirmwareVerifier(FirmwareVerifierListener* listener, TimeoutListener* timeoutListener,
                     FirmwareData* image);
    /// Uses a patch map the caller loaded.
    FirmwareVerifier(FirmwareVerifierListener* listener, TimeoutListener* timeoutListener,
                     FirmwareData* image, const NTCFinder& patchMap);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;
    /// Safe from any thread: the verification ends at the worker's next step and reports a time-out.
    void Abort() override;

    int getResult() const { return m_result; }
    /// Why the verify gave up, in the user's words; empty unless it did.
    wxString reason() const { return m_reason; }

private:
    void sendEvent(int kind, const wxString& text);
    void compareChecksum();
    /// The time-out of an answer while the bootloader may still be there: the probe follows.
    void answerMissed();
    void giveUp(int result, const wxString& reason);

    FirmwareVerifierListener* m_listener;
    TimeoutListener* m_timeoutListener;
    FirmwareData* m_image;
    std::atomic<int> m_state{FV_SEND_PAGE_ADDRESS};
    std::atomic<int> m_result{RESULT_NO_ANSWER};
    int m_pageCount;
    int m_pageIndex = 0;
    unsigned m_differenceCount = 0;
    unsigned char m_checksumAnswer[4] = {};
    unsigned m_checksumCount = 0;
    NTCFinder m_patchMap;
    StringRecognizer m_banner{"AVR"};
    bool m_disconnected = false;
    /// Tries of the current page whose answer missed the time-out.
    unsigned m_lateTries = 0;
    /// Probes in a row that nothing answered; whether anything came since the last probe went out.
    unsigned m_silentProbes = 0;
    bool m_heardSinceProbe = false;
    wxString m_reason;
};
