// Entry point of the console test executables: GoogleTest plus an initialised wxBase.
#include <gtest/gtest.h>

#include <csignal>
#include <wx/init.h>

#include "tests/support/WxAssertHandler.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Simulated peers write to sockets the program under test may just have closed; that must end in an
    // error code, not in a signal that kills the test process.
    signal(SIGPIPE, SIG_IGN);
    quor_test::InstallAssertHandler();
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
    {
        fprintf(stderr, "cannot initialise wxWidgets\n");
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    return quor_test::ExitCode(result);
}
