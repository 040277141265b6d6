// A self-contained context that shows one recorded log in a frame of its own: a private registry with
// its own ECU description, realtime and configuration managers, so every widget made in that frame sees
// the log's data and not the main window's, and the description's menus on the frame's own bar open its
// dialogs over the log's configuration. It never connects to a device. It lives as long as its frame:
// closing the frame releases everything it made.
#pragma once
#include "common/Containers.h"
#include "common/wxVariantHash.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/event.h>
#include <wx/variant.h>

#include <functional>
#include <memory>

class CommandRequestDummy;
class MTConfigData;
class QuorContext;
class RTDataInputVEZA;
class RTDataMgrFacade;
class STDataMgrFacade;
class STDataModelSerial;
class UserDialogManager;
class UserMenuRefresher;
class wxFrame;
class wxMenuBar;

class QuorDeskCore : public wxEvtHandler
{
public:
    /// The gauge type of the multi-channel log graph, shown when the parameters name none.
    static constexpr long DEFAULT_GAUGE_TYPE = 7;

    /// Fills the frame with the log's history and its one gauge (the gauge carrier's part); called after
    /// the frame and the managers exist, with the gauge type to show.
    using LogViewBuilder = std::function<void(QuorDeskCore& core, wxFrame& frame, long gaugeType)>;
    static void SetLogViewBuilder(LogViewBuilder builder);

    /// "parent" (a wxWindow), "logfile" (text) and optionally "gaugetype" (long) and "floating" (bool: the
    /// frame stays above its parent window).
    explicit QuorDeskCore(wxVariantHash& params);
    ~QuorDeskCore() override;
    QuorDeskCore(const QuorDeskCore&) = delete;
    QuorDeskCore& operator=(const QuorDeskCore&) = delete;

    /// Builds the context and shows its frame. False when there is no parent window, no log named, or
    /// the log cannot be read (the user is told): then no frame exists and the caller deletes the core.
    bool Init();
    /// Brings the frame to the front (after a box of its parent's, say).
    void setToForeground();
    /// Releases the frame's dialogs, the managers and the description now; the registry forgets them.
    void CleanUp();
    /// Keeps what the view builder made for the frame (log history, gauge stores, factories); it goes
    /// first when the context is released, while the managers it uses still exist.
    void setView(std::shared_ptr<void> view) { m_view = std::move(view); }

    QuorContext* getContext() { return m_context.get(); }
    wxFrame* getFrame() { return m_frame; }
    const FirmwareInfo& getFirmwareInfo() const { return m_firmwareInfo; }
    MTConfigData* getConfigData() { return m_mtConfigData.get(); }
    RTDataMgrFacade* getRTDataMgr() { return m_rtDataMgr.get(); }
    STDataMgrFacade* getSTDataMgr() { return m_stDataMgr.get(); }
    const wxString& getLogFile() const { return m_logFile; }
    /// The frame's data-defined menus and dialogs; null before `Init` built the frame and after it went.
    UserDialogManager* getDialogManager() { return m_dialogManager.get(); }

private:
    class LogFrame;
    void onFrameDestroy(wxWindowDestroyEvent& event);
    /// Builds the description's menus on the frame's bar and the manager of the dialogs they open.
    void createDialogs(wxMenuBar* menuBar);
    /// The dialog manager leaves the frame's handler chain while the frame still exists.
    void releaseDialogs();

    wxVariantHash m_params;
    wxString m_logFile;
    FirmwareInfo m_firmwareInfo;
    std::unique_ptr<MTConfigData> m_mtConfigData;
    std::unique_ptr<DoubleHash> m_rtValues;
    std::unique_ptr<RTDataMgrFacade> m_rtDataMgr;
    std::unique_ptr<RTDataInputVEZA> m_rtDataInput;
    std::unique_ptr<STDataMgrFacade> m_stDataMgr;
    std::unique_ptr<STDataModelSerial> m_viewerModel;
    std::unique_ptr<STDataModelSerial> m_deviceModel;
    wxFrame* m_frame = nullptr;
    std::shared_ptr<void> m_view;
    /// The frame's dialogs talk to no device: their test and lock commands go nowhere.
    std::unique_ptr<CommandRequestDummy> m_commandSink;
    std::unique_ptr<UserDialogManager> m_dialogManager;
    std::unique_ptr<UserMenuRefresher> m_menuRefresher;
    std::unique_ptr<QuorContext> m_context;
};
