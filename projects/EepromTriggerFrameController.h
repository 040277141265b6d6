// EepromTriggerFrameController: one transfer of the ECU's 4096-byte EEPROM over trigger frames. It switches
// the ECU into trigger-frame mode when it is elsewhere, reads the EEPROM (a download) or reads it, lays the
// configuration over it and writes the result (an upload, up to three attempts), switches back to the mode it
// found and restarts the device controller. Progress and results reach the handler as posted GeneralEvents;
// the mode switch reports on the link's worker, so each next step is posted to the GUI thread.
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/link/CommunicationControllerClient.h"
#include "firmware/id/ECUInfo.h"

#include <wx/event.h>

#include <functional>
#include <memory>
#include <vector>

class QuorDeviceControllerBase;
class EepromRawDataEvent;
class GeneralEvent;
class TriggerFrameWriterEvent;

class EepromTriggerFrameController : public wxEvtHandler,
                                     public DeviceModeSelectorListener,
                                     public TimeoutListener
{
public:
    enum Operation
    {
        OP_NONE = 0,
        OP_DOWNLOAD = 1,
        OP_UPLOAD = 2
    };
    static constexpr unsigned EepromBytes = 4096;
    static constexpr int MaxWriteAttempts = 3;

    /// The int every upload event carries so that the upload dialog knows its own events.
    static int Id();
    /// The text of a mode switch that failed during an upload.
    static const char* const UploadTimeoutText;
    /// The text of an upload stopped before its write.
    static const char* const StoppedText;
    /// The value of the upload event that tells its write has begun (its variant).
    static const char* const WritingMark;
    /// The key of the value a failed upload's last event carries once its write had begun: how many bytes
    /// of the image from address 0 the ECU answered the writes of, in the attempt that got furthest.
    static const char* const TakenKey;

    /// Lays the configuration over the EEPROM as read; false, with the reason, stops the upload before
    /// anything is written.
    using Overlay = std::function<bool(std::vector<unsigned char>& image, wxString& why)>;

    /// The text of an upload whose attempt timed out and after which another ECU answers.
    static const char* const AnotherEcuText;

    /// The text (and the download's event string) of a transfer the link did not run: another ECU answers
    /// than `unit`, the one it was given for, or the link looks for one. The link told the user which; the
    /// transfer's own window closes without a box of its own.
    static const char* const NotRunText;

    /// `unit`: the ECU the command was given for; none of the transfer's steps reaches another.
    EepromTriggerFrameController(QuorDeviceControllerBase* device, wxEvtHandler* handler, OperationUnit unit);
    /// Ends what it runs on the link (LinkWork::end): its clients report here.
    ~EepromTriggerFrameController() override;

    /// The download's event string of a read the line went under (the int 3; its values carry the reads
    /// answered and all of them, EepromReaderTFFormat's keys).
    static const char* const LinkLostText;

    /// Reads the whole EEPROM: the handler gets the reader's progress ("EEPROM_DL_PROGRESS"), then an
    /// EepromRawDataEvent, or a GeneralEvent with the int 3 and "TIMEOUT" / "READERROR" / LinkLostText.
    void downloadEeprom();
    /// Reads the EEPROM, lets `overlay` change it, and writes it back from address 0.
    void uploadEeprom(Overlay overlay);
    /// Writes this image as it stands from address 0.
    void uploadEeprom(std::shared_ptr<const std::vector<unsigned char>> image);

    /// Stops an upload that has written nothing yet: once the step it is in (the mode switch, the read) is
    /// whole, it writes nothing, reports StoppedText and switches the ECU back. False once the write has
    /// begun, which runs to its end (a configuration cut between its frames would leave the ECU partly
    /// written), and after the end.
    bool stop();

    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnTimeout() override;

    Operation operation() const { return m_operation; }
    /// True once the ECU is back in its mode (or the switch failed) and nothing more will be reported.
    bool isFinished() const { return m_finished; }
    int writeAttempts() const { return m_failedWrites + (m_written ? 1 : 0); }

private:
    void start(Operation operation);
    void runTransfer();
    void readEeprom();
    void writeEeprom();
    void switchModeBack();
    /// After a silent attempt, `serial` the ECU that answers tells (empty: none): the same ECU is written
    /// again, another is left to the link, which finds it anew.
    void goOnWithTheEcuThatAnswers(const wxString& serial);
    void modeSelected();
    void modeTimedOut();
    void finishWith(const wxString& failure);
    /// Ends a stopped upload before anything is written.
    void endStopped();
    /// `writeEnded`: the write ended without its whole image, and the event tells how much the ECU took.
    void post(const wxString& text, double value, bool writeEnded = false);
    void onGeneralEvent(GeneralEvent& event);
    void onEepromDownloaded(EepromRawDataEvent& event);
    void onTriggerFrameWriterEvent(TriggerFrameWriterEvent& event);
    void selectMode(ECUInfo::EcuMode source, ECUInfo::EcuMode target);
    void runClient(CommunicationControllerClient* client);
    /// The link refused a step (another ECU answers): the transfer ends here, told, and gives back the link
    /// it held.
    void endNotRun();
    /// The link had lost the ECU as a step was to go: the transfer ends here, told as a link lost (the link
    /// tells nothing of it).
    void endLinkLost();

    Operation m_operation = OP_NONE;
    QuorDeviceControllerBase* m_device;
    wxEvtHandler* m_handler;
    ECUInfo::EcuMode m_startMode = ECUInfo::MODE_UNKNOWN;
    bool m_switchingBack = false;
    bool m_reading = false;
    bool m_finished = false;
    bool m_written = false;
    bool m_writing = false;
    bool m_stopAsked = false;
    /// A step of the transfer went to the link.
    bool m_stepsRun = false;
    /// The ECU's serial number is asked before a write attempt that follows a silent one.
    bool m_confirming = false;
    int m_failedWrites = 0;
    /// The bytes of the image from address 0 the ECU answered the writes of, over the attempts so far.
    unsigned m_eepromTaken = 0;
    Overlay m_overlay;
    std::shared_ptr<const std::vector<unsigned char>> m_image;
    LinkWork m_link;
};
