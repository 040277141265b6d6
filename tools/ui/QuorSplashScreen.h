// The banner shown while the program starts: the banner picture with the version line over its top-left
// corner.
#pragma once

#include "canvas/bcParentPanel.h"

class QuorSplashScreen : public bcParentPanel
{
public:
    QuorSplashScreen(wxWindow* parent, int id);
    ~QuorSplashScreen() override;

    /// "QuorDesk 1.5.24 (2014-01-06)", the program's full version text.
    static wxString VersionLine();
};
