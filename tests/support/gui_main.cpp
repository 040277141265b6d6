// Entry point of the window test executables: GoogleTest inside a running wx application (GTK), so
// tests create real windows; they run under a virtual X server when there is no display.
#include <gtest/gtest.h>

#include <csignal>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// A failed library assertion fails the running test and goes on; its default dialog would wait for a
// click that never comes under the virtual X server.
void FailTestOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wxWidgets assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
        << (msg.empty() ? "" : " - ") << msg.utf8_str().data();
}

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
    wxSetAssertHandler(FailTestOnAssert);
    const int result = RUN_ALL_TESTS();
    // Windows the tests destroyed are deleted at idle time; let that happen before shutting down.
    wxTheApp->ProcessIdle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
