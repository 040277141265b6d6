// SparkMyFrame: the spark tester's window. It builds the capture and analysis chain (ring of sound blocks,
// sync object, realtime data manager with the signal input, consumer and capture threads, widget factory)
// and opens the measuring widgets and data files from its menus. Closing deselects the input, ends both
// threads within a bound and releases the chain after the windows that read it.
#pragma once

#include "data/RTDataMgr.h"
#include "widgets/gauges/QuorGridWidget.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <chrono>
#include <memory>
#include <vector>

class AudioThread;
class GUIConsumerThread;
class RingBuffer;
class RTDataInputSignalgen;
class RTDataMgrFacade;
class SparkTesterWidgetFactory;
class SyncObj;
class WriteInFileByTime;
class wxNotebook;
class wxPanel;
class wxTextCtrl;

class SparkMyFrame : public wxFrame
{
public:
    static constexpr auto THREAD_BOUND = std::chrono::seconds(2);

    SparkMyFrame(wxFrame* parent, const wxString& title);
    ~SparkMyFrame() override;

    RTDataMgrFacade* manager() const { return m_rtDataMgr.get(); }
    RTDataInputSignalgen* input() const { return m_input; }
    AudioThread* audioThread() const { return m_audioThread; }
    SparkTesterWidgetFactory* factory() const { return m_factory.get(); }
    wxTextCtrl* logText() const { return m_logText; }
    /// Whether both threads ended within the bound when the frame closed (for tests).
    static bool lastCloseJoined();

    /// Menu identifiers.
    static const int idAudioDevicesID, idFullDuplex0, idFullDuplex1, idMenuAddGauge, idWriteInFile,
        idMenuSparkQuit, idMenuSparkAbout, idAddGrid, idAdd2DHist, idAddShowspark, idAddGridByTime,
        idAddQuorGauge;

private:
    /// Stands in for a test grid on the manager and refreshes it on the GUI thread.
    class GridRelay : public RTDataViewerBase
    {
    public:
        GridRelay(wxEvtHandler* gui, QuorGridWidget* grid);
        void SetValue(double) override {}
        void refresh(DoubleHash* values) override;
        void require() override;
        void unregisterSymbols() override {}
        void SetValueIdx(int) override {}

    private:
        wxEvtHandler* m_gui;
        // Made here and read in the handed-over calls, both on the GUI thread; the consumer thread only
        // copies the pointer, while the relay keeps the last copy until the threads have ended.
        std::shared_ptr<wxWeakRef<QuorGridWidget>> m_grid;
        bool m_namesRegistered = false;
    };

    void init();
    void OnShowDevices(wxCommandEvent& event);
    void OnFullDuplex(wxCommandEvent& event);
    void OnFullDuplex1(wxCommandEvent& event);
    void OnAddGauge(wxCommandEvent& event);
    void onWriteInFile(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnGaugeTest(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    /// Shows a text of the capture thread on the log page and the status bar (GUI thread).
    void showMessage(const wxString& text);
    /// Ends both threads, closes the writers and the widget windows; true when both threads ended.
    bool shutDown();
    void startRecording(int device);

    std::unique_ptr<RTDataMgrFacade> m_rtDataMgr;
    AudioThread* m_audioThread = nullptr;
    GUIConsumerThread* m_consumerThread = nullptr;
    wxNotebook* m_notebook = nullptr;
    std::unique_ptr<RingBuffer> m_ringBuffer;
    std::unique_ptr<SyncObj> m_syncObj;
    RTDataInputSignalgen* m_input = nullptr;
    wxPanel* m_logPanel = nullptr;
    wxPanel* m_settingsPanel = nullptr;
    wxTextCtrl* m_logText = nullptr;
    std::unique_ptr<SparkTesterWidgetFactory> m_factory;
    std::vector<std::unique_ptr<GridRelay>> m_relays;
    bool m_shutDown = false;
};
