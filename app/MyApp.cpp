#include "app/MyApp.h"

#include "app/GuiErrorPresenter.h"
#include "app/MainFrame.h"
#include "app/ProgramModules.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "app/ShellServices.h"
#include "app/ToolWindowHelp.h"
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcMessageDialog.h"
#include "common/AssertHandler.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "common/ui/AccessibleActions.h"
#include "common/ui/AccessibleText.h"
#include "common/ui/FirstShowSize.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/ModalQueue.h"
#include "common/ui/SizerHelper.h"
#include "common/ui/WindowKeys.h"
#include "common/ui/WindowPlace.h"
#include "config/ConfigFile.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/FileListHistory.h"
#include "config/GuiSettings.h"
#include "config/LayoutRules.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/UpdateImporter.h"
#include "controls/AggToolTipFrame.h"
#include "controls/InfoWindow.h"
#include "drawing/DrawVariantHooks.h"
#include "drawing/IconSetsHelper.h"
#include "drawing/wxImageHelper.h"
#include "firmware/ui/ValidationLinks.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/KeyBind.h"
#include "parsers/MTConfigHelper.h"
#include "projects/ProjectManager.h"
#include "tools/ui/QuorSplashScreen.h"
#include "widgets/groups/GaugeCarrierBase.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/socket.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
MyApp::MessageBoxFn& messageBox()
{
    static MyApp::MessageBoxFn box;
    return box;
}

std::function<void()>& exitFunction()
{
    static std::function<void()> exit;
    return exit;
}

GuiErrorPresenter s_presenter;

/// The folder that holds the running program file, its links resolved: the same however the program was
/// started (a relative or absolute path, a symbolic link, a bare name found through PATH). A start inside
/// another process (a test's) names a program file that is not there, and its folder is taken.
wxString programFolder(const wxString& argument0)
{
    wxFileName given(argument0);
    if (!argument0.empty() && given.GetDirCount() + given.HasVolume() > 0 && !given.FileExists())
    {
        given.MakeAbsolute();
        return given.GetPath(wxPATH_GET_VOLUME);
    }
    char path[PATH_MAX];
    if (::realpath("/proc/self/exe", path))
        return wxFileName(wxString::FromUTF8(path)).GetPath(wxPATH_GET_VOLUME);
    wxFileName running(wxStandardPaths::Get().GetExecutablePath());
    running.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_SHORTCUT);
    return running.GetPath(wxPATH_GET_VOLUME);
}

/// A settings store that cannot be opened leaves its feature without history; the user is told which.
void openStore(const wxString& what, const std::function<void()>& open)
{
    try
    {
        open();
    }
    catch (const wxSQLite3Exception& e)
    {
        const wxString text =
            wxString::Format("The %s cannot be opened (%s); it stays empty this time.", what, e.GetMessage());
        Logger::log(LOG_ERROR, text);
        ErrorPresenter::get().showError("QuorDesk message", text);
    }
}
} // namespace

MyApp::MyApp()
{
    m_stopWatch.Start();
    // A dashboard page or a table larger than its window shows its scroll bars at all times, not only
    // while the pointer rests on its edge: the user sees there is more to scroll to. A setting of the
    // user's own is kept.
    if (!wxGetEnv("GTK_OVERLAY_SCROLLING", nullptr))
        wxSetEnv("GTK_OVERLAY_SCROLLING", "0");
}

MyApp::~MyApp() = default;

MyApp::MessageBoxFn MyApp::SetMessageBox(MessageBoxFn box)
{
    MessageBoxFn previous = messageBox();
    messageBox() = std::move(box);
    return previous;
}

int MyApp::ShowMessageBox(const wxString& text, const wxString& caption, long style,
                          const MsgDlgExtraButtonsObjArray& buttons, wxWindow* parent)
{
    return messageBox() ? messageBox()(text, caption, style, buttons)
                        : bcMessageBox(text, caption, style, buttons, parent);
}

std::function<void()> MyApp::SetExitFunction(std::function<void()> exit)
{
    std::function<void()> previous = exitFunction();
    exitFunction() = std::move(exit);
    return previous;
}

namespace {
/// The process's command line as the system holds it, one byte string an argument; empty when it cannot
/// be read.
std::vector<std::string> rawCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t at = 0;
    while (at < all.size())
    {
        const size_t end = std::min(all.find('\0', at), all.size());
        args.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return args;
}
} // namespace

bool MyApp::OnInit()
{
    wxArrayString converted;
    for (int i = 0; i < argc; ++i)
        converted.Add(argv[i]);
    const AppRules::Arguments arguments = AppRules::ArgumentsOf(rawCommandLine(), converted);
    return Start(arguments.args, arguments.unreadable);
}

bool MyApp::Start(const wxArrayString& args, const std::vector<wxString>& unreadable)
{
    AccessibleText::GuardNotebookEnds(*this);
    m_arguments.args = args;
    m_arguments.unreadable = unreadable;
    const wxString argument0 = args.empty() ? wxString() : args[0];

    m_stopWatch.Start();
#ifdef NDEBUG
    AssertHandler::Install(false);
#else
    AssertHandler::Install(true);
#endif
    wxSocketBase::Initialize();
    // Every posted record ends in an idle round; asking every window of the frame for its UI state in
    // each round costs a style look-up per window. No window keeps its state by UI update events, so
    // only a window that says it does (wxWS_EX_PROCESS_UI_UPDATES) is asked, and at most every 100 ms.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetUpdateInterval(100);
    QuorContextHelper::Init();
    BitmapCanvasSystemSettings::Init(-1);
    wxInitAllImageHandlers();
    wxBitmapTypeHelper::Init();
    IconSetsHelper::Init();
    DrawVariantHooks::Install();
    ModalQueue::Install();
    AccessibleActions::Install();
    FirstShowSize::Install();
    // One link writer for the program object, kept by a second start in the same process: a new one
    // would install itself over the old, and the old one, going, would restore the writer from before the
    // first start (none) and leave the next start's writer restoring a deleted one.
    if (!m_validationLinks)
        m_validationLinks = std::make_unique<ValidationLinksWriter>();
    ErrorPresenter::install(&s_presenter);
    InstallProgramModules();

    setlocale(LC_ALL, "C");

    const wxString folder = programFolder(argument0);
    DirHelper::SetProgramRootDir(folder);
    // A write the last run was killed in left its temp file beside the settings file; the file itself is
    // whole.
    AtomicFile::removeLeftoversIn(DirHelper::GetPath(DH_CONFIG, true));
    // An export or a log rewrite may go to any folder: the journal names the temp files the last run's
    // unfinished writes left there.
    AtomicFile::keepJournalIn(DirHelper::GetPath(DH_CONFIG, true) + "unfinished-writes");
    AtomicFile::removeUnfinishedWrites();
    openStore("store of working folders",
              [] { LogDirManager::SetDbPath(DirHelper::GetPath(DH_CONFIG, true)); });
    openStore("list of recent files", [] { RecentQuorFiles::setDbDir(DirHelper::GetPath(DH_CONFIG, true)); });
    // The hot-key profiles the widgets ship with, for a hot-keys folder that lacks them.
    HotKeyStore::InstallAll();

    ShowSplashScreen();

    const wxString logs = DirHelper::GetPath(DH_LOGS, true);
    FileListHistoryManager programLogs(logs, "filelog-", "log", 10);
    FileListHistoryManager resourceLogs(logs, "resourcelog-", "log", 10);
    const wxString programLog = programLogs.GetNewFilename();
    const wxString resourceLog = resourceLogs.GetNewFilename();
    Logger::initLog(programLog);
    Logger::log(LOG_MESSAGE, AppRules::FullVersion());
    programLogs.ManageHistory();
    FileListHistoryHelper::AddMgr("filelog", programLogs);
    ResourcesLoggerHelper::Init(resourceLog);
    resourceLogs.ManageHistory();
    FileListHistoryHelper::AddMgr("rslog", resourceLogs);

    // A help book that is not installed would end in the framework's error box at every start.
    const wxString help = DirHelper::GetPath(DH_HELP, true);
    for (const char* book : {"quordesk.hhp", "dialogs/dialogs.hhp"})
        if (wxFileName::FileExists(help + book))
            HelpUtil::addBookToDialog(help + book);
    // The program's book lies beside the program; the older books' folder need not be there at all.
    const wxString book = DirHelper::GetPath(DH_PROGRAM, true) + "help2/quordesk.hhp";
    if (wxFileName::FileExists(book))
        HelpUtil::addBook(book);

    ConfigHelper2::init();
    MainGuiConfig saved;
    ConfigMgrMainGui(ConfigHelper2::getConfig(1)).load(&saved);
    // Without a saved size (a first start, or the last close was maximized) the window takes the screen's
    // work area, where the shipped dashboard fits, rather than the settings' small default; a saved
    // rectangle always wins.
    if (ConfigBase* gui = ConfigHelper2::getConfig(1))
        if (gui->getValue("/layout/maingui", "width", "").empty() ||
            gui->getValue("/layout/maingui", "height", "").empty())
        {
            const wxRect first = LayoutRules::FirstStartFrameRect(wxDisplay(0u).GetClientArea());
            saved.x = first.x;
            saved.y = first.y;
            saved.width = first.width;
            saved.height = first.height;
            Logger::log(LOG_MESSAGE, wxString::Format("MyApp::OnInit() no saved window size: %d,%d %dx%d",
                                                      first.x, first.y, first.width, first.height));
        }
    const wxPoint position = LayoutRules::CorrectFramePosition(
        wxPoint(saved.x, saved.y), wxSize(saved.width, saved.height), DisplayHelper::GetDisplaySize(0));

    wxFileName::SetCwd(folder);
    m_options = AppRules::ParseCommandLine(args);

    auto* catalogue =
        wxDynamicCast(QuorContextHelper::initObject("QuorMessageHashClass"), QuorMessageHashClass);
    if (catalogue)
        QuorMessageHashHelper::Parse(*catalogue);

    ProjectHelper::Init();
    Logger::log(LOG_MESSAGE, "MyApp::OnInit() after ProjectHelper::Init()");

    m_mainFrame = new MainFrame(L"QuorDesk", position.x, position.y, saved.width, saved.height, m_options);
    // The framework destroys the window when it closes; events after that must not reach it.
    m_mainFrame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == m_mainFrame)
            m_mainFrame = nullptr;
        event.Skip();
    });
    m_mainFrame->Maximize(saved.maximized);
    m_mainFrame->Show();
    if (!saved.maximized && !saved.fullscreen)
        keepFramePlace(wxRect(position, wxSize(saved.width, saved.height)));
    m_mainFrame->SetFullScreen(saved.fullscreen);
    m_mainFrame->SetRootDir(wxFileName(argument0).GetPath());
    m_mainFrame->SendSizeEvent();
    // The window's first activation carries out the command line; a display without a window manager
    // never activates it, so the action also runs once the loop starts.
    m_mainFrame->CallAfter(&MainFrame::RunCommandLineOnce);
    ReportMissingOptionFile();
    // After the command line's action: every settings file the start reads has been read by then.
    m_mainFrame->CallAfter([] { ReportSetAsideSettings(); });

    if (m_splash)
    {
        m_splash->Destroy();
        m_splash = nullptr;
    }
    TaskBarHelper::Init();
    return true;
}

void MyApp::ReportMissingOptionFile()
{
    // The first activation would open a file that is not there; the user learns why nothing opens.
    const bool play = m_options.count("-play") != 0;
    const bool named = play || m_options.count("-convert") || m_options.count("triggerlog_file");
    if (!named)
        return;
    const wxString file = AppRules::OptionFile(m_options);
    const wxString unreadable = AppRules::UnreadableOptionFile(m_arguments);
    if (unreadable.empty() && (file.empty() ? !play : wxFileName::FileExists(file)))
        return;
    const wxString text = !unreadable.empty() ? unreadable
                          : file.empty()
                              ? wxString("No log file was given after \"-play\".")
                              : "The file \"" + file + "\" given on the command line does not exist.";
    Logger::log(LOG_ERROR, text);
    m_options.erase("-play");
    m_options.erase("-convert");
    m_options.erase("triggerlog_file");
    m_mainFrame->ForgetOptionFile();
    ErrorPresenter::get().showError("QuorDesk message", text);
}

void MyApp::ReportSetAsideSettings()
{
    const std::vector<ConfigFile::SetAside> aside = ConfigFile::TakeSetAside();
    if (aside.empty())
        return;
    wxString names, kept;
    for (size_t i = 0; i < aside.size(); ++i)
    {
        const wxString name = wxFileName(aside[i].path).GetFullName();
        names += (i == 0 ? "" : i + 1 == aside.size() ? " and " : ", ") + name;
        kept += "\n" + aside[i].keptAs;
    }
    const wxString text = (aside.size() == 1 ? "The settings file " + names + " holds"
                                             : "The settings files " + names + " hold") +
                          " no settings that QuorDesk can read. Nothing of " +
                          (aside.size() == 1 ? "it" : "them") +
                          " is lost: each is kept as it was, under the name" + kept +
                          "\n\nQuorDesk has started as on its first start: the shipped dashboard and "
                          "toolbars, the ECU link off.";
    Logger::log(LOG_ERROR, text);
    ShowMessageBox(text, "Settings files", wxOK | wxICON_WARNING, MsgDlgExtraButtonsObjArray());
}

void MyApp::ShowSplashScreen()
{
    m_splash =
        new wxFrame(nullptr, -1, "", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFRAME_NO_TASKBAR);
    // The splash goes once the start is over: a box of the start-up is never left over it.
    m_splash->SetExtraStyle(m_splash->GetExtraStyle() | wxWS_EX_TRANSIENT);
    auto* banner = new QuorSplashScreen(m_splash, -1);
    m_splash->SetBackgroundColour(wxColour(42, 42, 42, 255));
    m_splash->ClearBackground();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(banner, 0, wxALL, 2);
    m_splash->SetSizer(sizer);
    sizer->SetSizeHints(m_splash);
    m_splash->Centre(wxBOTH);
    m_splash->Show();
    // No event loop runs before the start-up ends.
    banner->Update();
    m_splash->Update();
}

void MyApp::eventBlocker(int ms)
{
    m_blocker.StartOnce(ms);
}

void MyApp::keepFramePlace(const wxRect& place)
{
    // A window manager places a window that asked for its place as it maps it, and some put the main
    // window at the screen's corner all the same: in its first moments on the screen it is moved back to
    // the place and size the user left it at. Later moves are the user's.
    const wxLongLong shownAt = wxGetLocalTimeMillis();
    m_mainFrame->Bind(wxEVT_MOVE, [this, place, shownAt](wxMoveEvent& event) {
        event.Skip();
        if (!m_mainFrame || event.GetEventObject() != m_mainFrame || wxGetLocalTimeMillis() - shownAt > 2000)
            return;
        m_mainFrame->CallAfter([this, place] {
            if (m_mainFrame && !m_mainFrame->IsMaximized() && !m_mainFrame->IsFullScreen() &&
                m_mainFrame->GetPosition() != place.GetPosition())
                m_mainFrame->SetSize(place.x, place.y, place.width, place.height, wxSIZE_FORCE);
        });
    });
}

int MyApp::FilterEvent(wxEvent& event)
{
    // Every window the program shows lies wholly on the screen, whoever made it and wherever it asked to
    // be, and one that nothing placed opens centred on its owner (the main window for one without or with
    // a hidden one), not over the main window's menus at the screen's corner; a message box stays in the
    // middle of the screen, where it is put by design. The main window keeps the place the user gave it
    // (it is checked once at the start), a notification slides in from the screen's edge by design, and a
    // value's tip goes where its pointer is. Every such window answers Escape and F1 alike (WindowKeys).
    if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
        if (auto* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow))
            if (window != m_mainFrame && !dynamic_cast<InfoWindow*>(window) &&
                !dynamic_cast<AggToolTipFrame*>(window))
            {
                wxWindow* owner = window->GetParent() ? wxGetTopLevelParent(window->GetParent()) : nullptr;
                if (!owner || !owner->IsShownOnScreen())
                    owner = m_mainFrame;
                WindowPlace::SettleFirstShow(window, owner, !dynamic_cast<bcMessageDialog*>(window));
                if (!dynamic_cast<GaugeCarrierBase*>(window))
                    WindowKeys::Install(window, &ToolWindowHelp::Show);
            }
    // A menu command runs after the dispatch that delivered it has returned: activated through the
    // accessibility bus (as a screen reader does), a command that opened a box would otherwise run the
    // box's modal loop inside the bus's call, where the bridge waits on the box's keys and the program
    // stops answering.
    if (event.GetEventType() == wxEVT_MENU && !m_replayingMenu)
        if (auto* menu = wxDynamicCast(event.GetEventObject(), wxMenu))
            if (menu->GetMenuBar())
            {
                const int id = event.GetId();
                const wxMenuItem* item = menu->FindItem(id);
                const int checked =
                    item && item->IsCheckable() ? static_cast<wxCommandEvent&>(event).GetInt() : -1;
                wxWeakRef<wxMenu> sender(menu);
                CallAfter([this, sender, id, checked] {
                    // A menu built anew meanwhile (a log opened) has taken the command with it.
                    if (!sender)
                        return;
                    m_replayingMenu = true;
                    sender->SendEvent(id, checked);
                    m_replayingMenu = false;
                });
                return 1;
            }
    HotKeyEvent e;
    wxWindow* focus = wxWindow::FindFocus();
    e.hasFocus = focus != nullptr;
    e.focusIsDialog = focus && wxDynamicCast(focus, wxDialog);
    wxObject* source = event.GetEventObject();
    e.hasSource = source != nullptr;
    e.sourceIsText = source && (wxDynamicCast(source, wxTextCtrl) || wxDynamicCast(source, wxComboBox));
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU)
    {
        e.kind = HotKeyEvent::MENU_COMMAND;
        if (m_mainFrame && m_blockingKeyCode)
            e.commandOfBlockingKey =
                m_mainFrame->IsAccelOf(event.GetId(), m_blockingModifiers, m_blockingKeyCode);
    }
    else if (type == wxEVT_KEY_DOWN)
    {
        const auto& key = static_cast<wxKeyEvent&>(event);
        e.kind = HotKeyEvent::KEY_DOWN;
        e.keyCode = key.GetKeyCode();
        e.modifiers = (key.AltDown() ? wxKeyBind::ALT : 0) | (key.ControlDown() ? wxKeyBind::CTRL : 0) |
                      (key.ShiftDown() ? wxKeyBind::SHIFT : 0) | (key.MetaDown() ? wxKeyBind::META : 0);
    }
    if (e.kind == HotKeyEvent::OTHER || !e.hasFocus)
        return -1;
    if (e.kind == HotKeyEvent::KEY_DOWN && !m_mainFrame)
        return -1;
    const wxString fullScreenKey =
        e.kind == HotKeyEvent::KEY_DOWN ? QDPreferences::GetValue("/general/fullscreen") : wxString();
    const HotKeyResult r =
        AppRules::FilterHotKey(e, IsBlockerRunning(), fullScreenKey,
                               [this](const wxString& key) { return m_mainFrame->ShowGroupByHotkey(key); });
    if (r.startBlocker)
    {
        m_blockingModifiers = e.modifiers;
        m_blockingKeyCode = e.keyCode;
        eventBlocker(AppRules::BLOCK_MS);
    }
    switch (r.action)
    {
    case HotKeyAction::LOAD_LAST_LOG:
        m_mainFrame->loadLastLogFile(false);
        break;
    case HotKeyAction::TOGGLE_FULL_SCREEN:
        m_mainFrame->ToggleFullScreen();
        break;
    case HotKeyAction::SHOW_PREFERENCES:
        m_mainFrame->ShowPrefDialog(wxVariantHash());
        break;
    case HotKeyAction::PREVIOUS_PAGE:
        m_mainFrame->ChangePage(-1);
        break;
    case HotKeyAction::NEXT_PAGE:
        m_mainFrame->ChangePage(1);
        break;
    case HotKeyAction::NEXT_TABLE:
        m_mainFrame->SlideFocusToNextTable();
        break;
    case HotKeyAction::GAUGE_GROUP_SHOWN:
    case HotKeyAction::NONE:
        break;
    }
    return r.result;
}

void MyApp::RunGuarded(const std::function<void()>& call) const
{
    const wxDateTime entry = wxDateTime::UNow();
    try
    {
        call();
    }
    catch (...)
    {
        ShowExceptionMessageBox(AppRules::DescribeException(std::current_exception(), entry),
                                wxVariantHash());
    }
}

namespace {
/// The window an event happened in: the one that sent it, else the window whose handler runs; null for
/// an event of no window (a device's, a worker's).
wxWindow* originOf(wxEvtHandler* handler, const wxEvent& event)
{
    if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
        return window;
    return wxDynamicCast(handler, wxWindow);
}
} // namespace

void MyApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const
{
    // What a handler raises is raised by the window of its event: an error of the dialog on top is shown
    // over it at once, others wait for their turn (ModalQueue).
    const ModalQueue::RaisedBy origin(originOf(handler, event));
    RunGuarded([&] { wxApp::CallEventHandler(handler, functor, event); });
}

void MyApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const
{
    const ModalQueue::RaisedBy origin(originOf(handler, event));
    RunGuarded([&] { wxApp::HandleEvent(handler, func, event); });
}

void MyApp::ProcessPendingEvents()
{
    // Deferred calls run without a handler dispatch, so no window is known for what they raise.
    const ModalQueue::RaisedBy origin(nullptr);
    RunGuarded([this] { wxApp::ProcessPendingEvents(); });
}

bool MyApp::OnExceptionInMainLoop()
{
    RunGuarded([] { throw; });
    return true;
}

int MyApp::ShowExceptionMessageBox(const wxString& text, const wxVariantHash& info)
{
    Logger::log(LOG_MESSAGE, "msg=" + text);
    // The first button is the one Return presses: going on is, ending the program never is (the links and
    // the logs would stop while a window stays), so Abort comes last.
    MsgDlgExtraButtonsObjArray buttons;
    buttons.Add(MsgDlgExtraButtons(ID_IGNORE, "Ignore"));
    buttons.Add(MsgDlgExtraButtons(ID_COPY, "Copy to clipboard"));
    buttons.Add(MsgDlgExtraButtons(ID_SEND_REPORT, "Send report"));
    buttons.Add(MsgDlgExtraButtons(ID_ABORT, "Abort"));
    const long style = wxICON_ERROR;
    const int pressed = ShowMessageBox(text, "QuorDesk message", style, buttons);
    auto* app = dynamic_cast<MyApp*>(wxTheApp);
    switch (pressed)
    {
    case ID_COPY:
        if (wxTheClipboard->Open())
        {
            wxTheClipboard->SetData(new wxTextDataObject(text));
            wxTheClipboard->Close();
        }
        break;
    case ID_SEND_REPORT:
        if (app && app->m_mainFrame)
        {
            wxVariantHash report;
            report["msg"] = text;
            report["skip_opening_panel"] = true;
            report.Merge(info, false);
            app->m_mainFrame->ShowErrorReportDialog(0, report);
        }
        break;
    case ID_ABORT:
        if (app)
            app->PrepareAbort();
        if (exitFunction())
            exitFunction()();
        else
            wxExit();
        break;
    default:
        break;
    }
    return pressed;
}

void MyApp::PrepareAbort()
{
    Logger::log(LOG_MESSAGE, "MyApp: aborted by the user");
    if (m_mainFrame)
        m_mainFrame->StopLinks();
    ResourcesLoggerHelper::WriteLog();
    Logger::closeLog();
}

int MyApp::OnExit()
{
    Logger::log(LOG_MESSAGE, "MyApp::OnExit");
    m_blocker.Stop();
    fputs(" MyApp::OnExit() ", stdout);
    ConfigHelper2::cleanup();
    QuorDeskController::releaseRetainedModules();
    MTConfigHelper::cleanup();
    // At most one of the two runs.
    UpdateImporter* importer = UpdateImporter::getInstance();
    if (importer->NeedsBackupRestore())
        importer->DoRestore();
    else if (importer->NeedsUpdate())
        importer->ApplyUpdate();
    ErrorPresenter::install(nullptr);
    m_validationLinks.reset();
    return 0;
}

wxWindow* appHelper::getMainFrameWindow()
{
    auto* app = dynamic_cast<MyApp*>(wxTheApp);
    return app ? app->getMainFrame() : nullptr;
}
