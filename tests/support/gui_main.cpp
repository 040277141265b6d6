// Entry point of the window test executables: GoogleTest inside a running wx application (GTK), so
// tests create real windows; they run under a virtual X server when there is no display.
#include <gtest/gtest.h>

#include <csignal>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace
{

class TestApp : public wxApp
{
public:
    bool OnInit() override
    {
        // A message box of the log would wait for a click that never comes.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Simulated peers write to sockets the program under test may just have closed; that must end in an
    // error code, not in a signal that kills the test process.
    signal(SIGPIPE, SIG_IGN);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "cannot initialise the window library (is there a display?)\n");
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    // Windows the tests destroyed are deleted at idle time; let that happen before shutting down.
    wxTheApp->ProcessIdle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
