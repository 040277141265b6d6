// The application object of the shell's window tests: the program's own, so every event handler runs
// inside its exception guard, without its start-up and exit sequences (each test starts what it needs).
// An error box that a test did not ask for fails that test and is answered "Ignore".
#pragma once

#include "app/MyApp.h"

#include <gtest/gtest.h>

class QuorTestAppBase : public MyApp
{
public:
    QuorTestAppBase()
    {
        MyApp::SetMessageBox(
            [](const wxString& text, const wxString&, long, const MsgDlgExtraButtonsObjArray&) {
                ADD_FAILURE() << "unexpected error box: " << text.utf8_str().data();
                return static_cast<int>(MyApp::ID_IGNORE);
            });
    }
    int OnExit() override { return 0; }
};
