// Entry point of the window test executables: GoogleTest inside a running wx application (GTK), so
// tests create real windows; they run under a virtual X server when there is no display.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "tests/support/GtkLogTrap.h"
#include "tests/support/WindowDeletion.h"
#include "tests/support/WxAssertHandler.h"

#include <glib.h>

#include <mutex>

// A module whose tests need the program's own application object names a header that defines
// QuorTestAppBase; the others run on the plain framework application.
#ifdef QUOR_TEST_APP_BASE
#include QUOR_TEST_APP_BASE
#else
using QuorTestAppBase = wxApp;
#endif

namespace {

std::mutex& complaintsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& complaints()
{
    static std::vector<std::string> kept;
    return kept;
}

// Keeps each critical and each toolkit warning, then writes it as GLib would have.
GLogWriterOutput keepComplaint(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    std::string domain, message;
    for (gsize i = 0; i < count; ++i)
    {
        const std::string key = fields[i].key;
        const char* value = static_cast<const char*>(fields[i].value);
        if (!value || fields[i].length < -1)
            continue;
        const std::string text =
            fields[i].length == -1 ? std::string(value) : std::string(value, fields[i].length);
        if (key == "GLIB_DOMAIN")
            domain = text;
        else if (key == "MESSAGE")
            message = text;
    }
    const bool toolkit = domain == "Gtk" || domain == "Gdk" || domain.rfind("GLib", 0) == 0;
    const bool critical = level & G_LOG_LEVEL_CRITICAL;
    if (critical || (toolkit && (level & G_LOG_LEVEL_WARNING)))
    {
        std::lock_guard<std::mutex> guard(complaintsLock());
        complaints().push_back(domain + (critical ? "-CRITICAL: " : "-WARNING: ") + message);
    }
    return g_log_writer_default(level, fields, count, data);
}

class TestApp : public QuorTestAppBase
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

std::vector<std::string> quor_test::GtkComplaints()
{
    std::lock_guard<std::mutex> guard(complaintsLock());
    return complaints();
}

std::vector<std::string> quor_test::GtkComplaintsSince(size_t from)
{
    std::lock_guard<std::mutex> guard(complaintsLock());
    const std::vector<std::string>& all = complaints();
    return from < all.size() ? std::vector<std::string>(all.begin() + long(from), all.end())
                             : std::vector<std::string>();
}

int main(int argc, char** argv)
{
    // The command line as given, for a fresh start (the test library takes its own options out of argv).
    std::vector<char*> original(argv, argv + argc);
    original.push_back(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    // Simulated peers write to sockets the program under test may just have closed; that must end in an
    // error code, not in a signal that kills the test process.
    signal(SIGPIPE, SIG_IGN);
    quor_test::InstallAssertHandler();
    // Before the toolkit starts, so that nothing it says is missed.
    g_log_set_writer_func(keepComplaint, nullptr, nullptr);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
    {
        // Many test processes connect to one virtual X server at once; now and then a connection is
        // refused while the server is busy. The toolkit cannot retry in the same process, so start over
        // a few times before giving up.
        const char* triesText = getenv("QUOR_GUI_INIT_TRIES");
        const int tries = triesText ? atoi(triesText) : 0;
        if (tries < 5 && getenv("DISPLAY"))
        {
            fprintf(stderr, "window library did not start; starting the tests again (%d)\n", tries + 1);
            setenv("QUOR_GUI_INIT_TRIES", std::to_string(tries + 1).c_str(), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(200 * (tries + 1)));
            execv("/proc/self/exe", original.data());
        }
        fprintf(stderr, "cannot initialise the window library (is there a display?)\n");
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    // Windows the tests destroyed are deleted at idle time, and a window stops its link work in its
    // destructor: every one still pending, then every one left open, is deleted while all that the work
    // may touch still stands, before the application's exit and the toolkit's cleanup.
    quor_test::deleteAllWindows();
    wxGetApp().OnExit();
    wxEntryCleanup();
    return quor_test::ExitCode(result);
}
