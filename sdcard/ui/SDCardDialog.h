// "SD Card overview": lists the logs on the ECU's SD card (live through a card controller, or from a
// card image), shows a log's summary and saves the ticked logs one after the other as block and trigger
// logs in the device folder, remembering per card which were saved.
#pragma once

#include "common/Descriptors.h"
#include "common/DeviceEvents.h"
#include "data/QuorCommand.h"

#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class FirmwareInfo;
class MTConfigData;
class QuorDeviceControllerBase;
class SDCardControllerBase;
class SDCardDownloadPanel;
class SDCardLogConverter;
class SDCardSearchPanel;
class SDImageHandler;
class STDataModelBase;

class SDCardDialog : public wxDialog
{
public:
    /// On the connected ECU: stops its link quietly and searches the card at once.
    SDCardDialog(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config,
                 QuorDeviceControllerBase* controller);
    /// On a card image: takes the reader over and searches the image at once.
    SDCardDialog(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config,
                 SDImageHandler* handler);
    ~SDCardDialog() override;

    void OnSDCardEvent(SDCardEvent& event);
    void OnRescanButton(wxCommandEvent& event);
    void OnCreateSummary(wxCommandEvent& event);
    void OnSaveSelected(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    SDCardSearchPanel* getSearchPanel() const { return m_searchPanel; }
    SDCardDownloadPanel* getDownloadPanel() const { return m_downloadPanel; }
    const MMCFilesDescA& getFiles() const { return m_files; }
    unsigned int getActivity() const { return m_activity; }
    SDCardLogConverter& getConverter() { return *m_converter; }

    /// The card's operations as their menu entry and button name them.
    static const char* const SearchName;
    static const char* const SaveName;
    static const char* const SummaryName;
    /// How often a running card operation looks at its link.
    static constexpr int LinkWatchMs = 250;
    /// How often the window idle on the menu's link looks at its port (a look that neither reads nor
    /// waits).
    static constexpr int IdlePortWatchMs = 250;

    /// How the dialog shows a message box (text, caption, style); tests record them.
    static std::function<void(const wxString&, const wxString&, long)>& messageBox();
    /// How it shows the result of a save run (message and folder); tests record it.
    static std::function<void(wxWindow*, const wxString&, const wxString&)>& resultShower();

private:
    void init(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config);
    void buildGUI(wxWindow* parent);
    void createLiveController();
    void SaveSelectedFiles();
    void ResetOriginalState();
    void resetProgress();
    void downloadNext();
    void downloadProgress(double percent);
    void downloadFinished(SDCardEvent& event);
    void startSummary(int position);
    void postToSelf(unsigned int type, int value = -1);
    /// Before an operation over the link: the menu's link is stopped for the card (the trigger-frame link
    /// stays up, the card's requests stopping its realtime polling), and what waits for the program's
    /// dialogs waits for this one too.
    void takeLink();
    /// Stops the menu's link for the card, keeping the ECU it knows on its line.
    void holdLink();
    /// Between operations: the trigger-frame link polls its realtime data again (at the card's rate until
    /// the window closes), so that a pull is seen; a menu link a cut gave to the program stays the
    /// program's, and one still stopped for the card has its port watched (watchIdlePort); and what waited
    /// for the program's dialogs (a new unit's naming among them) comes over the window.
    void lendBack();
    /// On the window's close: the link as the window found it, its rate too.
    void giveBackLink();
    void fitToContents();
    /// Detaches the card controller and destroys it (it ends what it runs on the link first).
    void retireController();
    /// A card operation over the link starts: it is given for the ECU on the line now, and its link is
    /// watched until it ends.
    void beginOperation(const char* command);
    void endOperation();
    /// The ECU an operation begun now would be given for, as beginOperation takes it; empty when none is
    /// known.
    wxString unitNow(const char* command) const;
    /// False, told in a box naming both ECUs and asking for a Rescan, when the list shown was read from the
    /// card of another ECU than the one on the line now: its sectors would be read from the other card.
    bool listIsOfTheEcuNow(const char* command);
    /// Why the running operation cannot go on over its link; empty while it can.
    wxString whyLinkCannotGoOn() const;
    void watchLink();
    /// Between operations on the menu's link, stopped with the ECU in the card's menu: a port whose device
    /// has gone hands the link to the program, which goes on as after a pull.
    void watchIdlePort();
    /// Ends the running operation told once, in the form every operation over the link ends in.
    void endNotFinished(const wxString& why);
    /// Ends the running operation on the menu's link whose client found another ECU than the one it was given
    /// for (`why` names both), and gives the link back to the program, which reads who answers.
    void endForAnotherEcu(const wxString& why);
    /// A box of the window's own (messageBox), counted while it is up.
    void tell(const wxString& text, const wxString& caption, long style);

    /// Counts a box of the window's own for as long as it lives.
    struct BoxOpen
    {
        explicit BoxOpen(int& open) : m_open(open) { ++m_open; }
        ~BoxOpen() { --m_open; }
        BoxOpen(const BoxOpen&) = delete;
        BoxOpen& operator=(const BoxOpen&) = delete;
        int& m_open;
    };
    /// The boxes of the window's own up now: while one is, the window is not closed.
    int m_boxesOpen = 0;

    SDCardSearchPanel* m_searchPanel = nullptr;
    SDCardDownloadPanel* m_downloadPanel = nullptr;
    MMCFilesDescA m_files;
    QuorDeviceControllerBase* m_deviceController = nullptr;
    std::unique_ptr<SDCardControllerBase> m_sdController;
    /// The ECU was connected in trigger-frame mode when the dialog opened: the link stays up and the
    /// card is read over trigger frames.
    bool m_triggerFrameMode = false;
    bool m_realtimeWasEnabled = false;
    std::unique_ptr<SDImageHandler> m_imageHandler;
    bool m_onImage = false;
    FirmwareInfo* m_firmwareInfo = nullptr;
    STDataModelBase* m_dataModel = nullptr;
    MTConfigData* m_configData = nullptr;
    std::unique_ptr<SDCardLogConverter> m_converter;
    unsigned int m_activity = 3;
    wxArrayInt m_selected;
    unsigned int m_selectedCount = 0;
    unsigned int m_totalDuration = 0;
    unsigned int m_doneDuration = 0;
    unsigned int m_doneCount = 0;
    int m_position = 0;
    wxDateTime m_logStartTime;
    wxDateTime m_saveStartTime;
    wxStopWatch m_progressWatch;
    unsigned int m_restoreBaudRate = 0;
    bool m_linkGivenBack = false;
    /// The menu's link is stopped for the card: no cut and no lend back has given it to the program since.
    bool m_linkHeld = false;
    /// The ECU on the menu's line as the window stopped the link for the card: the stopped link knows none,
    /// and a button of the window is given for this one while the link stays held.
    wxString m_heldFor;
    wxTimer m_linkWatch;
    /// Looks at the held port of the menu's link while the window waits for the user.
    wxTimer m_idleWatch;
    /// The running card operation's name; empty when none runs over the link.
    wxString m_command;
    /// The link's port ends counted as the running operation began.
    unsigned m_linkEndsAtBegin = 0;
    OperationUnit m_unit{wxString(), wxString()};
    /// The ECU whose card the list shown was read from; empty for an image, or when none was known.
    wxString m_listFor;
    /// The running operation was ended and told: what its controller still posts is not told again.
    bool m_endTold = false;
};
