// The data-defined menus on a menu bar and the frames their entries open: entries enabled by their
// conditions, one frame per entry (a second choice raises it), stepping along the menu order, and the
// open dialogs closed before a rebuild of the GUI and reopened after it.
#pragma once

#include "common/RPNParser.h"
#include "firmware/ui/UserDialogBase.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

class CommandRequestBase;
class ConfigValidatorBase;
class DialogsLayoutManager;
class GaugeDescManager;
class MTConfigData;
class RTDataMgrBase;
class STDataMgrBase;
class UserDialogFrame;
class wxMenuBar;

class UserDialogManager : public wxEvtHandler, public UserDialogBase
{
public:
    /// Pushes itself on `parent`'s handler chain and builds the menus on `menuBar` at `menuPos` (-1: 2).
    /// `layouts` and `validator` are not owned; either may be null.
    UserDialogManager(wxWindow* parent, MTConfigData* description, STDataMgrBase* stData,
                      RTDataMgrBase* rtData, wxMenuBar* menuBar, GaugeDescManager* gauges,
                      DialogsLayoutManager* layouts, ConfigValidatorBase* validator, int menuPos = -1);
    /// Takes itself off the parent's chain; open frames stay.
    ~UserDialogManager() override;

    /// The link the frames' test commands go to, whether it is up, and the engine speed (negative when
    /// unknown); without them the output channels panel refuses its testing mode.
    void setCommandLink(CommandRequestBase* request, std::function<bool()> connected,
                        std::function<double()> rpm);
    /// What a frame's buttons and fields send or burn while the link reads the ECU: given the frame's menu
    /// id, its title, the button's label and the run that does it; true when the run is held for later.
    using Hold = std::function<bool(int menuId, const wxString& title, const wxString& button,
                                    std::function<void()> run)>;
    void setHold(Hold hold) { m_hold = std::move(hold); }
    /// The firmware version text of the connected ECU ("1.2.13"); the panels that depend on the
    /// firmware (the injector outputs matrix) are built for it. Empty: the registry's firmware info.
    void setFirmwareVersion(const wxString& version) { m_firmwareVersion = version; }
    const wxString& getFirmwareVersion() const { return m_firmwareVersion; }

    /// Puts the description's menus on the bar from `pos` (-1: 2), skipping a menu whose title is there.
    void createMenu(wxMenuBar* menuBar, int pos);
    /// Removes the menus it put on the bar and releases their entries' ids.
    void removeMenu(wxMenuBar* menuBar);
    /// Enables each entry with a condition by the condition's value on the edited configuration; a
    /// condition that cannot be evaluated disables its entry and is logged once.
    void refreshMenu(wxMenuBar* menuBar) override;

    /// Opens the entry's frame, or raises it when open.
    void showDialog(int menuId);
    using UserDialogBase::showDialog;
    /// Restores and focuses the entry's open frame; false when none is open.
    bool showActiveFrame(int menuId);
    void closeDialog(int menuId, bool needRestore);
    /// Closes every open frame; their dialog names are kept for `restoreDialogs`.
    void closeAllDialog();
    /// Reopens the kept dialogs whose names still have an entry; the others are dropped and logged.
    void restoreDialogs();
    void unActivate(int menuId) override;

    void changeToPreviousDialog(const wxString& name) override;
    void changeToNextDialog(const wxString& name) override;
    bool hasNextDialog(const wxString& name) override;
    bool hasPrevDialog(const wxString& name) override;

    // Read by tests and the main window.
    const std::vector<int>& getMenuIds() const { return m_menuIds; }
    int menuIdOf(const wxString& dialogName) const;
    UserDialogFrame* getOpenFrame(int menuId) const;
    UserDialogFrame* getLastFrame() const { return m_lastFrame; }
    const std::set<wxString>& getOpenDialogNames() const { return m_openDialogNames; }
    /// Opens the entry the timer of a step would open, without waiting for it.
    void openPending();

protected:
    bool openDialog(const wxString& name) override;

private:
    /// The frame of a definition of the description's editor registry; null when none was shown.
    UserDialogFrame* createFrame(const wxString& kind, wxObject* definition);
    void step(const wxString& name, int direction);
    void OnMenu(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    RPNParser m_rpnParser;
    wxArrayString m_menuTitles;
    MTConfigData* m_configData;
    STDataMgrBase* m_stDataMgr;
    RTDataMgrBase* m_rtDataMgr;
    GaugeDescManager* m_gaugeDescMgr;
    DialogsLayoutManager* m_layoutManager;
    ConfigValidatorBase* m_validator;
    wxWindow* m_parent;
    wxMenuBar* m_menuBar = nullptr;
    std::map<int, wxString> m_menuIdToDialogName;
    std::map<wxString, int> m_dialogNameToMenuId;
    std::vector<int> m_menuIds;
    std::map<int, UserDialogFrame*> m_openFrames;
    std::set<wxString> m_openDialogNames;
    UserDialogFrame* m_lastFrame = nullptr;
    wxTimer m_timer;
    int m_pendingMenuId = 0;
    CommandRequestBase* m_request = nullptr;
    std::function<bool()> m_connected;
    Hold m_hold;
    std::function<double()> m_rpm;
    wxString m_firmwareVersion;
    /// The entries with a condition, in menu order, for refreshMenu.
    struct ConditionalEntry
    {
        int id;
        wxString condition;
        wxString title;
        wxString label;
    };
    std::vector<ConditionalEntry> m_conditionalEntries;
    /// Entries whose failing condition has been logged (menu title, label), so a refresh logs it once.
    std::set<std::pair<wxString, wxString>> m_loggedConditions;
};
