// Entry point of the console test executables: GoogleTest plus an initialised wxBase.
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
    {
        fprintf(stderr, "cannot initialise wxWidgets\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
