// The read, send, burn and remap logic behind a dialog's button panel, and the panel itself. Base of the
// configuration-editor widgets; keeps the configuration viewers of one dialog in the order added.
#pragma once

#include "data/STDataMgr.h"
#include "widgets/table/DialogStepperIF.h"

#include <wx/panel.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class wxButton;

class StaticViewersController
{
public:
    /// `parent` is the window beside which the help on `helpTopic` is shown; the host sets the dialog name.
    StaticViewersController(wxWindow* parent, const wxString& helpTopic)
        : m_ownerWindow(parent), m_helpTopic(helpTopic)
    {
    }
    /// Unregisters its viewers; deleting them is the owner's business (clearViewers).
    virtual ~StaticViewersController();
    StaticViewersController(const StaticViewersController&) = delete;
    StaticViewersController& operator=(const StaticViewersController&) = delete;

    void setController(STDataMgrBase* manager) { m_dataMgr = manager; }
    STDataMgrBase* getController() const { return m_dataMgr; }
    void setUserDialogManager(DialogStepperIF* manager) { m_dialogMgr = manager; }
    DialogStepperIF* getUserDialogManager() const { return m_dialogMgr; }
    void setDialogName(const wxString& name) { m_dialogName = name; }
    const wxString& getDialogName() const { return m_dialogName; }
    void setHelpTopic(const wxString& topic) { m_helpTopic = topic; }
    const wxString& getHelpTopic() const { return m_helpTopic; }
    /// Opens the dialog help on the topic beside the owner window, or closes it when open; nothing
    /// without a topic or an owner window.
    void showHelp();

    /// Appends the viewer and registers it with the data manager (when there is one).
    void addViewer(STDataViewerBase* viewer);
    /// Only takes the viewer out of the list.
    void removeViewer(STDataViewerBase* viewer);
    /// Deletes every viewer of the list and empties it.
    void clearViewers();
    /// Unregisters every viewer from its manager; the list stays.
    void unregisterViewers();
    /// update() of every viewer; the flag has no effect.
    void updateData(bool all);
    const std::vector<STDataViewerBase*>& getViewers() const { return m_viewers; }

    virtual void refreshData();
    /// The user's Read (the Refresh button, its key): refreshData, or while the link reads the ECU or looks
    /// for it again, held as Send and Burn are, so that the pages last read do not replace what was typed;
    /// off line with nothing to wait for, told not run (STDataMgrBase::tellNotRun).
    void readData();
    /// Online only: the whole image with the write-all preference, else every viewer's model and writes;
    /// off line with nothing to wait for, told not run (the edits kept).
    virtual void writeData();
    /// Online only: writeData, then a burn request; off line as writeData.
    virtual void burnData();
    /// Holds the window's Send or Burn (the button's label, the run that does it) while the link reads
    /// the ECU's pages: true when it is held and runs later, false when it may run now.
    using Hold = std::function<bool(const wxString& button, std::function<void()> run)>;
    /// A window whose buttons talk to the ECU outside the editors' own road is given the program's hold.
    void setHold(Hold hold) { m_hold = std::move(hold); }
    /// A field's accepted value in such a window while the link reads the ECU: true when its write is held
    /// with the window's Send (the whole window's values go after the read), false when it goes now.
    bool heldWithTheSend()
    {
        return heldWhileTheEcuIsRead("Send", [this] { writeDataNow(); });
    }
    virtual void remap() {}
    virtual void showRemapDialog() {}
    virtual void exportToFile(const wxString& path) {}
    virtual void importFromFile(const wxString& path) {}
    virtual void showTable3D() {}
    virtual void onDropFiles(const wxArrayString& files) {}
    /// Start Cal. and Stop Cal. of the button row; only an editor with a calibration hook acts.
    virtual void startCalibration() {}
    virtual void stopCalibration() {}
    /// Sends this window's pending edits (online or not), reads back when online, then has the dialog
    /// manager close this window and open the previous entry.
    virtual void changeToPreviousDialog();
    virtual void changeToNextDialog();
    /// False without a dialog manager, so the step buttons start disabled.
    virtual bool hasNextDialog();
    virtual bool hasPrevDialog();

protected:
    /// The window as the words of a held or refused command name it: its dialog's name, or where it has
    /// none what the host shows of it.
    virtual wxString windowName() const
    {
        return m_dialogName.empty() ? wxString("The window") : m_dialogName;
    }
    void sendBeforeStep();
    /// Off line, with nothing holding `button`'s command: tells it not run where it was given
    /// (STDataMgrBase::tellNotRun) and keeps the fields' values in the edited copy; true when told.
    bool toldNotRun(const wxString& button);
    /// True when `button`'s `run` is held: the fields' values are then taken into the edited copy at once,
    /// as the page read refreshes the fields before the held run comes.
    bool heldWhileTheEcuIsRead(const wxString& button, std::function<void()> run);
    void writeDataNow();
    void burnDataNow();

    wxWindow* m_ownerWindow;
    wxString m_helpTopic;
    wxString m_dialogName;
    STDataMgrBase* m_dataMgr = nullptr;
    DialogStepperIF* m_dialogMgr = nullptr;
    std::vector<STDataViewerBase*> m_viewers;
    Hold m_hold;
    /// Gone with the controller: a held run of a closed window does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// The client a button panel acts on.
using StaticControlPanelClientIF = StaticViewersController;

/// A row of data buttons chosen by a bit set; registered as a viewer so it follows the link state.
class StaticControlPanel : public wxPanel, public STDataViewerBase
{
public:
    enum Buttons
    {
        REFRESH = 0x1,
        SEND = 0x2,
        BURN = 0x4,
        REMAP = 0x8,
        CLOSE = 0x10,
        REMAP_DIALOG = 0x20,
        EXPORT = 0x40,
        IMPORT = 0x80,
        START_CAL = 0x100,
        STOP_CAL = 0x200,
        PREV = 0x400,
        NEXT = 0x800
    };

    StaticControlPanel(wxWindow* parent, StaticControlPanelClientIF* client, STDataMgrBase* manager,
                       int buttons, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~StaticControlPanel() override;

    /// Refresh enabled; Send and Burn enabled only while the manager is connected and online, and
    /// marked red and bold while edits wait to be sent (Send, Burn) or burnt (Burn).
    void update() override;
    /// Start Cal. and Stop Cal. shown disabled with `tip` (which says where a calibration runs): for a
    /// row whose client has no calibration to start, so that no press of them silently does nothing.
    void disableCalibration(const wxString& tip);
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "StaticControlPanel"; }

    wxButton* findButton(int bit) const;
    /// Nothing for a button the row does not have.
    void enableButton(int bit, bool enable);
    /// Send and Burn.
    void enableButtons(bool enable);
    /// Marks (red background, bold label) or unmarks one button; an unchanged mark redraws nothing.
    void setButtonHighlighted(int bit, bool highlighted);
    bool isButtonHighlighted(int bit) const;
    void setStaticControlPanelClientIF(StaticControlPanelClientIF* client) { m_client = client; }

    /// The file question of Import: true with the chosen path. Tests answer it; empty is the file dialog.
    static std::function<bool(wxWindow* parent, wxString& path)> s_chooseImportFile;

private:
    void onButton(int bit);

    StaticControlPanelClientIF* m_client;
    std::vector<std::pair<int, wxButton*>> m_buttons;
};
