// FirmwareUploader: the client that writes a firmware image into a device's bootloader page by page
// (optionally erasing first), reporting progress as FirmwareUploadEvents, failure as a time-out and a port
// that failed under it (a pulled cable) as where it stopped.
#pragma once

#include "comm/device/boot/FirmwareData.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/ProcessBase.h"

#include <atomic>

class FirmwareUploader : public CommunicationControllerClient, public Interruptable
{
public:
    enum State
    {
        SEND_MARKER_PAGE_ADDRES,
        WAIT_MARKER_PAGE_ADDRES,
        SEND_ERASE_MARKER_PAGE,
        WAIT_ERASE_MARKER_PAGE,
        ERASE_ALL_PAGES,
        WAIT_ALL_PAGE_ERASED,
        SEND_LEAVE_BOOT_MODE_COMMAND,
        WAIT_AUTO_ENTER_BOOT_MODE,
        CLEARING,
        FIRST_PAGE_EVENT,
        SEND_PAGE_ADDRESS,
        WAIT_PAGE_ADDRESS_OK,
        SEND_PAGE,
        WAIT_SEND_PAGE_OK,
        FINISHED,
        TIMEDOUT,
        LINK_LOST
    };

    /// Marker-page erase commands sent at most before the upload fails.
    static constexpr unsigned MaxMarkerEraseAttempts = 5;
    /// Idle polls of 100 ms while the whole flash is erased.
    static constexpr unsigned MaxEraseWaitPolls = 30;

    /// `bootType` is the device's ECUInfo::BootType; the image is only read and must outlive the upload.
    FirmwareUploader(FirmwareUploaderListener* listener, TimeoutListener* timeoutListener,
                     FirmwareData* image, int bootType);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;
    /// The worker's pass ended on the port: the listener hears where the upload stopped.
    void linkFailed() override;
    /// Safe from any thread: the upload stops at its next write.
    void Abort() override { m_aborted = true; }

    State getState() const { return m_state; }
    wxString getStateAsString() const;
    static wxString stateAsString(int state);

    /// Where an upload of `image` stands once `acknowledged` pages in its order are written; the next page is
    /// on its way when `nextSent` (its bytes went, in whole or in part).
    static FirmwareUploadStop stopAfter(const FirmwareData& image, int acknowledged, bool nextSent);
    /// The stop in the user's words: "3 of 8 pages were written (511 to 509), page 508 was on its way ...,
    /// and 4 were not sent (507 to 504)".
    static wxString describeStop(const FirmwareUploadStop& stop);

private:
    void sendEvent(int kind);
    void fail(const wxString& reason);
    /// Moves to the next page; true when the one just done was the last.
    bool advancePage();
    void idleWait(unsigned limit);
    /// Pages the device acknowledged so far.
    int acknowledgedPages() const;

    FirmwareUploaderListener* m_listener;
    TimeoutListener* m_timeoutListener;
    FirmwareData* m_image;
    std::atomic<State> m_state;
    int m_pageIndex = 0;
    unsigned m_eraseWaitCount = 0;
    unsigned m_idleReads = 0;
    bool m_pageCommandSent = false;
    unsigned m_byteIndex = 0;
    unsigned m_clearCount = 0;
    unsigned m_clearLimit = 0;
    unsigned m_markerEraseAttempts = 0;
    /// Set when the image was refused before anything was sent to the device.
    bool m_validated = false;
};
