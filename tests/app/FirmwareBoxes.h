// The firmware windows' boxes and notices kept instead of shown, for the tests that drive those windows.
#pragma once

#include "firmware/ui/FirmwareUiPrompter.h"

#include <wx/arrstr.h>

#include <vector>

/// Keeps the firmware windows' boxes and notices instead of showing them; answers Yes, chooses `chosen`.
struct FirmwareBoxes : FirmwareUiPrompter
{
    void headerNotFound(const wxString& version) override { versions.push_back(version); }
    void messageBox(const wxString& text, const wxString& caption, BoxStyle) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
    bool askYesNo(const wxString& text, const wxString& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        return true;
    }
    /// OK, unless `realOkCancel`: then the real box is shown, for the test to answer on the screen.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        return realOkCancel ? FirmwareUiPrompter::askOkCancel(text, caption) : true;
    }
    bool askRetry(const wxString& text, const wxString& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        return false;
    }
    /// `filter` for the filter file of a filtered upload when set, `chosen` for every other file.
    bool chooseFile(const wxString& message, const wxString&, const wxString&, wxString& path) override
    {
        path = !filter.empty() && message.Contains("filter") ? filter : chosen;
        return !path.empty();
    }
    /// The project dialog's choice: `projectFiles`, none cancelling.
    bool chooseProjectFiles(wxWindow*, const wxString&, const wxString& title, const wxString&,
                            const FirmwareConfigItemArray&, wxArrayString& files) override
    {
        captions.push_back(title);
        texts.push_back(wxJoin(projectFiles, '\n'));
        files = projectFiles;
        return !files.empty();
    }
    /// The first box from `from` on whose caption starts with `caption`; empty when none.
    wxString box(const wxString& caption, size_t from = 0) const
    {
        for (size_t i = from; i < captions.size(); ++i)
            if (captions[i].StartsWith(caption))
                return texts[i];
        return wxString();
    }
    std::vector<wxString> versions, texts, captions;
    wxString chosen, filter;
    bool realOkCancel = false;
    wxArrayString projectFiles;
};
