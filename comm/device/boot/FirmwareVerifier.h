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
        RESULT_NO_ANSWER = 2
    };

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

private:
    void sendEvent(int kind, const wxString& text);
    void compareChecksum();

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
};
