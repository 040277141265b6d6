// The spark tester's window and the life of its capture and analysis chain.
#include "audio/ui/SparkMyFrame.h"

#include "audio/AudioThread.h"
#include "audio/ThreadBase.h"
#include "audio/ui/SparkTester.h"
#include "audio/ui/SparkViewers.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/RingBuffer.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "data/RTDataInputRingBuffer.h"
#include "data/RTDataMgr.h"
#include "data/SignalProcessThread.h"
#include "widgets/gauges/QuorGridWidget.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

const int SparkMyFrame::idAudioDevicesID = wxNewId();
const int SparkMyFrame::idFullDuplex0 = wxNewId();
const int SparkMyFrame::idFullDuplex1 = wxNewId();
const int SparkMyFrame::idMenuAddGauge = wxNewId();
const int SparkMyFrame::idWriteInFile = wxNewId();
const int SparkMyFrame::idMenuSparkQuit = wxNewId();
const int SparkMyFrame::idMenuSparkAbout = wxNewId();
const int SparkMyFrame::idAddGrid = wxNewId();
const int SparkMyFrame::idAdd2DHist = wxNewId();
const int SparkMyFrame::idAddShowspark = wxNewId();
const int SparkMyFrame::idAddGridByTime = wxNewId();
const int SparkMyFrame::idAddQuorGauge = wxNewId();

namespace {
const int ID_BOOK = wxNewId();
bool s_lastCloseJoined = false;

void detachViewers(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* viewer = dynamic_cast<RTSignalViewerBase*>(child))
            viewer->setHistogram(nullptr, nullptr);
        detachViewers(child);
    }
}
} // namespace

bool SparkMyFrame::lastCloseJoined()
{
    return s_lastCloseJoined;
}

SparkMyFrame::SparkMyFrame(wxFrame* parent, const wxString& title) : wxFrame(parent, wxID_ANY, title)
{
    // The program log stays as it is: the tester writes into the program's own log file.
    Logger::log(LOG_MESSAGE, "SPARK tester START!");

    auto* menuBar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(idAudioDevicesID, _("&Show audio devices"), _("Show audio devices"));
    file->Append(idFullDuplex0, _("&Test Fullduplex 0"), _("Test Fullduplex 0"));
    file->Append(idFullDuplex1, _("&Test Fullduplex 1"), _("Test Fullduplex 1"));
    file->Append(idMenuAddGauge, _("&Test Gauge"), _("Test Gauge"));
    file->Append(idWriteInFile, _("Write In File"), _("Write In File"));
    file->Append(idMenuSparkQuit, _("&Quit\tAlt-F4"), _("Quit the application"));
    menuBar->Append(file, _("&File"));
    auto* help = new wxMenu;
    help->Append(idMenuSparkAbout, _("&Help Topics\tF1"), _("Show the Spark Tester's help page"));
    menuBar->Append(help, _("&Help"));
    auto* gauges = new wxMenu;
    gauges->Append(idAddGrid, "Grid Widget", "Add Grid Widget");
    gauges->Append(idAdd2DHist, "2D Hist Widget", "Add 2D Hist Widget");
    gauges->Append(idAddShowspark, "Spark RPM Ploter", "Add Spark Widget");
    gauges->Append(idAddGridByTime, "Grid By Time", "Add Grid By Time");
    gauges->Append(idAddQuorGauge, "QuorGauge", "Add QuorGauge");
    menuBar->Append(gauges, "&Test Gauges");
    SetMenuBar(menuBar);

    m_notebook = new wxNotebook(this, ID_BOOK);
    m_logPanel =
        new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_settingsPanel =
        new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_logText = new wxTextCtrl(m_logPanel, wxID_ANY, "", wxPoint(0, 0), wxSize(100, 150),
                               wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_logText, 1, wxALL | wxEXPAND, 5);
    m_logPanel->SetSizer(sizer);
    m_notebook->AddPage(m_logPanel, "Log", true);
    m_notebook->AddPage(m_settingsPanel, "Settings", false);
    CreateStatusBar(1, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE);

    Bind(wxEVT_MENU, &SparkMyFrame::OnShowDevices, this, idAudioDevicesID);
    Bind(wxEVT_MENU, &SparkMyFrame::OnFullDuplex, this, idFullDuplex0);
    Bind(wxEVT_MENU, &SparkMyFrame::OnFullDuplex1, this, idFullDuplex1);
    Bind(wxEVT_MENU, &SparkMyFrame::OnAddGauge, this, idMenuAddGauge);
    Bind(wxEVT_MENU, &SparkMyFrame::onWriteInFile, this, idWriteInFile);
    Bind(wxEVT_MENU, &SparkMyFrame::OnQuit, this, idMenuSparkQuit);
    Bind(wxEVT_MENU, &SparkMyFrame::OnHelp, this, idMenuSparkAbout);
    for (int id : {idAddGrid, idAdd2DHist, idAddShowspark, idAddGridByTime, idAddQuorGauge})
        Bind(wxEVT_MENU, &SparkMyFrame::OnGaugeTest, this, id);
    Bind(wxEVT_CLOSE_WINDOW, &SparkMyFrame::OnClose, this);
    init();
}

void SparkMyFrame::init()
{
    m_ringBuffer = std::make_unique<RingBuffer>(8, 4096);
    m_syncObj = std::make_unique<SyncObj>();
    m_rtDataMgr = std::make_unique<RTDataMgrFacade>(nullptr);
    m_factory = std::make_unique<SparkTesterWidgetFactory>(this, m_rtDataMgr.get());
    m_input = new RTDataInputSignalgen(m_ringBuffer.get(), nullptr, m_syncObj.get());
    m_rtDataMgr->SetInput(m_input);
    m_input->initSignalProcess();

    ConfigBase* settings = ConfigHelper2::getConfig(0);
    if (settings && settings->getValue("/audio", "sparkDebugDump", "0") == "1")
    {
        const wxString path =
            DirHelper::CreateNewFileName("debugwav.raw", DirHelper::GetPath(DH_LOGS, true), true, true);
        wxString error;
        if (!m_input->getSignalProcess()->startDebugDump(path, SignalProcessThread::DEBUG_DUMP_CAP, &error))
            showMessage("No sample dump: " + error);
    }

    // Both threads are joinable, so that closing can wait for them with a bound and join them.
    m_consumerThread = new GUIConsumerThread(m_rtDataMgr.get(), wxTHREAD_JOINABLE);
    if (m_consumerThread->Run() != wxTHREAD_NO_ERROR)
    {
        Logger::log(LOG_MESSAGE, "Can't create GUI Thread!");
        delete m_consumerThread;
        m_consumerThread = nullptr;
    }
    m_audioThread = new AudioThread(m_ringBuffer.get(), m_syncObj.get(), wxTHREAD_JOINABLE);
    m_audioThread->setErrorSink(
        [this](const wxString& text) { CallAfter([this, text] { showMessage(text); }); });
    if (m_audioThread->Run() != wxTHREAD_NO_ERROR)
    {
        Logger::log(LOG_MESSAGE, "Can't create audioThread thread!");
        delete m_audioThread;
        m_audioThread = nullptr;
    }
}

SparkMyFrame::~SparkMyFrame()
{
    shutDown();
}

void SparkMyFrame::showMessage(const wxString& text)
{
    Logger::log(LOG_MESSAGE, "Spark tester: " + text);
    if (m_logText)
        m_logText->AppendText(text + "\n");
    SetStatusText(text, 0);
}

bool SparkMyFrame::shutDown()
{
    if (m_shutDown)
        return s_lastCloseJoined;
    m_shutDown = true;
    if (m_audioThread)
    {
        m_audioThread->setErrorSink(nullptr);
        m_audioThread->requestEnd();
    }
    if (m_consumerThread)
        m_consumerThread->requestEnd();
    // Deselecting wakes a consumer that waits for a block.
    if (m_input)
        m_input->setSelected(false);
    const bool audioJoined = ThreadBase::endJoinable(m_audioThread, THREAD_BOUND);
    const bool consumerJoined = ThreadBase::endJoinable(m_consumerThread, THREAD_BOUND);
    const bool joined = audioJoined && consumerJoined;
    s_lastCloseJoined = joined;
    m_audioThread = nullptr;
    m_consumerThread = nullptr;
    // Windows of the frame that are destroyed later (frames go on the pending-delete list) must find no
    // manager and no histogram of the chain released below.
    detachViewers(this);
    m_factory.reset();
    if (m_rtDataMgr)
        m_rtDataMgr->ReleaseAll();
    m_relays.clear();
    DestroyChildren();
    if (!joined)
    {
        // A thread still running may touch the chain: it stays allocated rather than freed under it.
        Logger::log(LOG_ERROR, "Spark tester: a thread did not end in time; its buffers are kept");
        m_rtDataMgr.release();
        m_ringBuffer.release();
        m_syncObj.release();
        return false;
    }
    m_rtDataMgr.reset();
    delete m_input;
    m_input = nullptr;
    return true;
}

void SparkMyFrame::OnClose(wxCloseEvent& event)
{
    shutDown();
    event.Skip();
}

void SparkMyFrame::OnShowDevices(wxCommandEvent&)
{
    FullDuplexTest test(m_ringBuffer.get(), 0, nullptr);
    test.initBuffer();
    wxString error;
    if (!test.ShowDevices(&error))
        showMessage("Sound devices: " + error);
    else
        showMessage("The sound devices are listed in the program log");
}

void SparkMyFrame::startRecording(int device)
{
    if (!m_audioThread)
        return;
    m_audioThread->setAudioDevice(device);
    m_audioThread->setRecordFlag(1);
}

void SparkMyFrame::OnFullDuplex(wxCommandEvent&)
{
    startRecording(0);
}

void SparkMyFrame::OnFullDuplex1(wxCommandEvent&)
{
    startRecording(1);
}

void SparkMyFrame::OnAddGauge(wxCommandEvent&)
{
    auto* grid = new QuorGridWidget(this, wxID_ANY);
    grid->Show();
    // The test grid writes its cells in its refresh, which here would run on the consumer thread: its
    // stand-in on the manager takes the values there and hands them to the grid on this thread.
    auto relay = std::make_unique<GridRelay>(this, grid);
    relay->m_mgr = m_rtDataMgr.get();
    m_rtDataMgr->RegisterViewer(relay.get());
    m_rtDataMgr->requireChanged();
    m_relays.push_back(std::move(relay));
}

SparkMyFrame::GridRelay::GridRelay(wxEvtHandler* gui, QuorGridWidget* grid)
    : m_gui(gui), m_grid(std::make_shared<wxWeakRef<QuorGridWidget>>(grid))
{
}

void SparkMyFrame::GridRelay::refresh(DoubleHash* values)
{
    if (!values)
        return;
    auto copy = std::make_shared<DoubleHash>(*values);
    std::shared_ptr<wxWeakRef<QuorGridWidget>> grid = m_grid;
    m_gui->CallAfter([grid, copy] {
        if (QuorGridWidget* window = grid->get())
            window->refresh(copy.get());
    });
}

void SparkMyFrame::GridRelay::require()
{
    if (m_namesRegistered || !m_mgr)
        return;
    for (int i = 0; i < QuorGridWidget::Rows; ++i)
        m_mgr->registerSymbol(wxString::Format("%i", i));
    m_namesRegistered = true;
}

void SparkMyFrame::onWriteInFile(wxCommandEvent&)
{
    if (!m_factory || !m_factory->ShowWidget(4))
    {
        showMessage("No data file: " + (m_factory ? m_factory->lastError() : wxString()));
        return;
    }
    showMessage("Writing " + m_factory->writers().back()->path());
}

void SparkMyFrame::OnGaugeTest(wxCommandEvent& event)
{
    const int id = event.GetId();
    int kind = -1;
    if (id == idAdd2DHist)
        kind = 0;
    else if (id == idAddGrid)
        kind = 1;
    else if (id == idAddShowspark)
        kind = 2;
    else if (id == idAddGridByTime)
        kind = 3;
    else if (id == idAddQuorGauge)
    {
        onWriteInFile(event);
        return;
    }
    if (kind >= 0 && !m_factory->ShowWidget(kind))
        showMessage(wxString::Format("The widget of kind %d could not open", kind));
}

void SparkMyFrame::OnQuit(wxCommandEvent&)
{
    Close(false);
}

void SparkMyFrame::OnHelp(wxCommandEvent&)
{
    // The tester measures through the sound card's input: its own page says how.
    HelpUtil::showHelp("Spark tester");
}
