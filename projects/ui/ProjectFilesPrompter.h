// The firmware prompter whose project dialog is the real file-set dialog over the current project: its
// lines come from the project file, "Save prj" writes the edits back into it.
#pragma once

#include "firmware/ui/FirmwareUiPrompter.h"

#include <functional>

class Unidlg2Test;

class ProjectFilesPrompter : public FirmwareUiPrompter
{
public:
    /// Shows the dialog modally; tests replace it to work the dialog instead.
    using Shower = std::function<int(Unidlg2Test&)>;
    static void SetShower(Shower shower);

    bool chooseProjectFiles(wxWindow* parent, const wxString& type, const wxString& title,
                            const wxString& okLabel, const FirmwareConfigItemArray& items,
                            wxArrayString& files) override;
};
