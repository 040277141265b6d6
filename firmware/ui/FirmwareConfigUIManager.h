// The window side of configuration upload and verification: checks that an ECU is there, asks for files,
// shows the creation report, keeps a progress dialog while the upload manager works, follows the
// manager's events to the end and tells the user the outcome. A lost device or a link error ends the
// operation with a message.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <set>
#include <utility>

class CommunicationEvent;
class FirmwareConfigManager;
class ObserverBase;
class ProjectIF;
class QuorDeviceControllerEvent;
class STDataMgrFacade;
class wxGenericProgressDialog;
class wxWindow;

class FirmwareConfigUIManager : public wxEvtHandler
{
public:
    /// None of the pointers is owned; the manager outlives the front end. `observer` (may be null) receives
    /// the HTML reports (the user log window).
    FirmwareConfigUIManager(FirmwareConfigManager* configManager, ObserverBase* observer, wxWindow* parent);
    ~FirmwareConfigUIManager() override;
    FirmwareConfigUIManager(const FirmwareConfigUIManager&) = delete;
    FirmwareConfigUIManager& operator=(const FirmwareConfigUIManager&) = delete;

    /// The project whose configuration files the project commands offer (not owned; may be null).
    void setProject(ProjectIF* project) { m_project = project; }
    /// The program's edit road with the ECU at the time of an upload (may give null): an upload asks
    /// before it replaces edits the user has not sent, and takes over the writes still unconfirmed.
    void setEditRoad(std::function<STDataMgrFacade*()> editRoad) { m_editRoad = std::move(editRoad); }

    // Entry operations; the integers are the current and the upload configuration type of the manager.
    void easyUploadConfig(int currentConfigType, int uploadConfigType);
    void uploadConfigFile(const wxString& file, int currentConfigType, int uploadConfigType);
    void uploadConfigFromProject(int currentConfigType, int uploadConfigType);
    void filteredConfigUpload(int currentConfigType, int uploadConfigType);
    /// An empty name asks for the file.
    void verifyConfigFromFile(const wxString& file);
    void verifyConfigFromProject();
    wxString getUploadedConfigFileName() const;

    // Steps.
    bool initConfigManager(int currentConfigType, int uploadConfigType);
    bool getConfigFile(wxString& file);
    bool getFilterFile(wxString& file);
    void createProgressDialog(const wxString& title, const wxString& message);
    void destroyProgressDialog();
    void showErrorMessage();
    void connectEventHandlers();
    void disconnectEventHandlers();

    // Handlers of the manager's events.
    void OnConfigSent(wxThreadEvent& event);
    void OnConfigBurnt(wxThreadEvent& event);
    void OnUploadStage(wxThreadEvent& event);
    void OnConfigVerifySuccesfull(wxThreadEvent& event);
    void OnConfigVerifyFailed(wxThreadEvent& event);
    // Handlers of link trouble while an operation runs.
    void OnDeviceDisconnected(QuorDeviceControllerEvent& event);
    void OnCommunicationEvent(CommunicationEvent& event);

    /// The progress dialog of the running operation, or null.
    wxGenericProgressDialog* getProgressDialog() const { return m_progressDialog; }
    /// Whether an operation is under way (its link handlers are connected).
    bool isBusy() const { return m_connected; }
    /// The line of a finished upload's box that says where the first pass's `written` bytes are, `toEeprom`
    /// of them in the ECU's EEPROM; `storedAs` names the tables the upload's stores, carried out after the
    /// writes and before the verify's read-back, burnt the ECU's RAM into its flash as (empty: none went
    /// out).
    static wxString writtenWhere(int written, int toEeprom, const wxString& storedAs = wxString());
    /// The line of a finished upload's box when the ECU is not on line for the burn that follows it: says
    /// which of the `written` bytes wait for one, `toEeprom` of them being in the ECU's EEPROM that needs
    /// none.
    static wxString notBurntWhere(int written, int toEeprom);
    /// The sentence of a finished upload's box on the `before` bytes changes made before it left unburnt
    /// in the ECU's RAM, when the upload sent no store or burn: they stay so. Empty for none.
    static wxString stillUnburnt(size_t before);
    /// The same when the upload's stores (`stored`) or its burn put the ECU's whole RAM into its flash:
    /// those bytes are burnt with it.
    static wxString burntWithUpload(size_t before, bool stored);

private:
    /// Steps after the configuration is built: report, progress, upload. False when the configuration
    /// was refused and nothing started.
    void startUpload();
    /// Shows the summary before an upload: with OK only when the upload writes nothing but what the files
    /// give, else as a question naming the other values (OK uploads, Cancel sends nothing). False when the
    /// user cancelled; the manager is reset then.
    bool confirmSummary(const wxString& summary, const wxString& caption);
    /// Whether the operation goes on for the ECU its command was given for, after a chooser or a box that
    /// ran a loop of its own (another ECU may answer now: the link then tells the command not run).
    bool goesOnForItsEcu();
    /// The same past the manager's handlers: false resets the manager.
    bool goesOnAfterItsBox();
    /// Stops before anything is sent when the built configuration must not reach the ECU.
    bool refuseWhenRefused(const wxString& caption);
    /// Right before the upload's bytes are sent: asks whether edits not sent yet may be dropped (false,
    /// with nothing sent and the edits kept, when the user says no), then hands the edit road over.
    bool handOverEdits(const wxString& caption);
    /// Burns a verified upload through the edit road; the line that tells the user so, or why not, and what
    /// became of the `before` bytes the ECU held unburnt from changes made before the upload.
    wxString burnUploaded(size_t before);
    /// Tells an upload's end in the status bar, in place of what it said before.
    static void tellUploadEnd(const wxString& words);
    /// The bytes the ECU's RAM held unburnt, by the edit road, that the upload did not write: the changes
    /// made before it. Taken before the stores are counted as burnt.
    size_t unburntBeforeUpload() const;
    /// An upload's verify ended: the k7's table stores before its read-back were carried out and burnt
    /// the ECU's RAM, so the edit road shows nothing of it unburnt.
    void takeStoresBurnt();
    /// An upload that did not end: its bytes wait in the edit road for the user's choice; the line that
    /// says so (empty for a verify). `linkEnded`: the link went, and with it what the upload had not sent.
    wxString keepUnfinishedUpload(bool linkEnded = false);
    bool chooseProjectFiles(const wxString& type, const wxString& title, const wxString& okLabel,
                            wxArrayString& files);
    /// The progress window tells the upload's stage as the manager has it now.
    void showUploadStage();
    /// Closes the running operation after link trouble; `why` when the manager had no reason of its own.
    void endOnLinkTrouble(const wxString& why);
    /// Ends an operation that stopped on its way: its progress window goes first, then one box names the
    /// command as its menu does and says why, an upload's also what the ECU took of it.
    void tellNotFinished(const wxString& why);

    FirmwareConfigManager* m_configManager;
    wxGenericProgressDialog* m_progressDialog = nullptr;
    ObserverBase* m_observer;
    wxWindow* m_parent;
    ProjectIF* m_project = nullptr;
    std::function<STDataMgrFacade*()> m_editRoad;
    /// The positions the running upload's first pass writes.
    std::set<std::pair<int, int>> m_uploadWritten;
    bool m_connected = false;
};
