// The program object: the start-up in a fixed order (folders, rotating program logs, settings, the saved
// window geometry, the command line, the main window), the program-wide hot keys, one guard around
// every event handler that turns an escaping exception into the error box, and the exit.
#pragma once

#include "app/AppRules.h"
#include "common/Containers.h"
#include "common/Descriptors.h"
#include "common/wxVariantHash.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

class MainFrame;
class ValidationLinksWriter;
class wxFrame;

class MyApp : public wxApp
{
public:
    /// Buttons of the error box.
    enum
    {
        ID_ABORT = 10,
        ID_IGNORE = 11,
        ID_COPY = 12,
        ID_SEND_REPORT = 13
    };

    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int OnExit() override;
    int FilterEvent(wxEvent& event) override;
    /// Every handler runs inside the guard; in this framework version handlers bound at run time
    /// arrive here, not at HandleEvent.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;
    void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
    /// Posted events include deferred calls, which the framework runs without a handler dispatch; they
    /// get the same guard.
    void ProcessPendingEvents() override;
    /// An exception that escaped elsewhere in the loop gets the same box; the loop goes on.
    bool OnExceptionInMainLoop() override;

    /// The start-up on a command line (argument 0 the program's path); always true. `unreadable` names,
    /// per argument, the escaped bytes of one that could not be read as text (AppRules::ArgumentsOf).
    bool Start(const wxArrayString& args, const std::vector<wxString>& unreadable = {});

    /// The error box; returns the pressed button's id.
    static int ShowExceptionMessageBox(const wxString& text, const wxVariantHash& info);
    void ShowSplashScreen();
    /// Keeps the main window at `place` while the window manager maps it.
    void keepFramePlace(const wxRect& place);

    MainFrame* getMainFrame() const { return m_mainFrame; }
    long GetRunningTimeMs() const { return m_stopWatch.Time(); }
    const StringHash& GetOptions() const { return m_options; }
    bool IsBlockerRunning() const { return m_blocker.IsRunning(); }
    void eventBlocker(int ms);

    /// Shows a message box: text, caption, style, extra buttons; returns the pressed id. Tests answer
    /// the error box through it.
    using MessageBoxFn = std::function<int(const wxString& text, const wxString& caption, long style,
                                           const MsgDlgExtraButtonsObjArray& buttons)>;
    /// Installs the box (empty restores the real one) and returns the previous one.
    static MessageBoxFn SetMessageBox(MessageBoxFn box);
    /// Every message box of the program object and of its error presenter goes through here.
    /// `parent` is the window the box belongs to (null: the framework's choice).
    static int ShowMessageBox(const wxString& text, const wxString& caption, long style,
                              const MsgDlgExtraButtonsObjArray& buttons, wxWindow* parent = nullptr);
    /// What "Abort" finally calls (the framework's exit by default).
    static std::function<void()> SetExitFunction(std::function<void()> exit);

private:
    /// Before "Abort" ends the process: the logs reach their files and the device links stop, so no
    /// ECU log is cut short and no port stays claimed.
    void PrepareAbort();
    void RunGuarded(const std::function<void()>& call) const;
    void ReportMissingOptionFile();
    /// Tells in one box which settings files held no settings, where each is kept, and that the program
    /// started as on its first start.
    static void ReportSetAsideSettings();

    wxStopWatch m_stopWatch;
    MainFrame* m_mainFrame = nullptr;
    wxTimer m_blocker;
    /// The key text whose press started the blocker; its menu command is the same action.
    int m_blockingModifiers = 0;
    int m_blockingKeyCode = 0;
    /// Set while a menu command deferred past its dispatch runs.
    bool m_replayingMenu = false;
    wxFrame* m_splash = nullptr;
    StringHash m_options;
    /// The command line as read, for the message about a file name that is no text.
    AppRules::Arguments m_arguments;
    std::unique_ptr<ValidationLinksWriter> m_validationLinks;
};

/// The main window for code that does not know the program object.
class appHelper
{
public:
    appHelper() = delete;
    /// Null before the start-up made it, or when the program object is not this program's.
    static wxWindow* getMainFrameWindow();
};
