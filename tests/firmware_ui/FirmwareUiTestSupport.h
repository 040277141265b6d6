// Helpers of the firmware window tests: a recording dialog manager, a recording page opener, a scripted
// prompter, and folders and settings of a test's own.
#pragma once

#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/UserDialogBase.h"
#include "firmware/ui/WebPageOpener.h"
#include "tests/support/TempDir.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/toplevel.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct OpenedDialog
{
    wxString name;
    wxString targets;
    wxArrayString marked;
};

class RecordingDialogs : public UserDialogBase
{
public:
    explicit RecordingDialogs(wxWindow* window = nullptr) : UserDialogBase(window) {}
    bool openDialog(const wxString& name) override
    {
        opened.push_back({name, wxJoin(m_markedSymbols, ',', 0), m_markedSymbols});
        return true;
    }
    std::vector<OpenedDialog> opened;
};

class RecordingPages : public WebPageOpener
{
public:
    RecordingPages() : m_previous(install(this)) {}
    ~RecordingPages() override { install(m_previous); }
    bool open(const wxString& address) override
    {
        opened.push_back(address);
        return true;
    }
    std::vector<wxString> opened;

private:
    WebPageOpener* m_previous;
};

/// Answers the boxes from a script and records every question.
class ScriptedPrompter : public FirmwareUiPrompter
{
public:
    ScriptedPrompter() : m_previous(install(this)) {}
    ~ScriptedPrompter() override { install(m_previous); }

    void messageBox(const wxString& text, const wxString& caption, BoxStyle style) override
    {
        boxes.push_back({text, caption, style});
        if (onBox)
            onBox();
    }
    bool askYesNo(const wxString& text, const wxString& caption) override
    {
        questions.push_back({text, caption, BOX_WARNING});
        return answerYes;
    }
    /// The summary that asks before values the file does not give: kept among the boxes, answered
    /// `answerOk`.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        boxes.push_back({text, caption, BOX_PLAIN});
        if (onBox)
            onBox();
        return answerOk;
    }
    bool askRetry(const wxString& text, const wxString& caption) override
    {
        retries.push_back({text, caption, BOX_ERROR});
        return false;
    }
    bool chooseFile(const wxString& message, const wxString&, const wxString&, wxString& path) override
    {
        chooserMessages.push_back(message);
        if (files.empty())
            return false;
        path = files.front();
        files.pop_front();
        return !path.empty();
    }
    bool chooseProjectFiles(wxWindow*, const wxString& type, const wxString& title, const wxString& okLabel,
                            const FirmwareConfigItemArray&, wxArrayString& chosen) override
    {
        projectDialogs.push_back(type + "|" + title + "|" + okLabel);
        chosen = projectFiles;
        return !projectFiles.empty();
    }
    void headerNotFound(const wxString& version) override { headersNotFound.push_back(version); }
    void userLogMessage(const wxString& key, const StringHash& values) override
    {
        wxString line = "key:" + key;
        for (const auto& value : values)
            line += " " + value.first + "=" + value.second;
        userLog.push_back(line);
    }
    void userLogHtml(const wxString& html) override { userLog.push_back(html); }

    struct Box
    {
        wxString text;
        wxString caption;
        BoxStyle style;
    };
    std::vector<Box> boxes;
    std::vector<Box> questions; ///< the yes/no questions, answered with `answerYes`
    bool answerYes = true;
    bool answerOk = true;
    std::vector<Box> retries;   ///< the "Try again!" boxes, all answered with OK
    std::deque<wxString> files; ///< answers of the file choosers in order; an empty one cancels
    wxArrayString projectFiles; ///< the project dialog's choice; none cancels
    std::vector<wxString> chooserMessages;
    std::vector<wxString> projectDialogs;
    std::vector<wxString> headersNotFound;
    std::vector<wxString> userLog;
    std::function<void()> onBox;

private:
    FirmwareUiPrompter* m_previous;
};

/// Configuration and icons folders of the test's own with a fresh settings registry.
class UiFolders
{
public:
    UiFolders()
    {
        wxFileName::Mkdir(m_temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
        DirHelper::SetPath(DH_ICONS, m_temp.file("config"));
        ConfigHelper2::init();
    }
    wxString config(const wxString& name) const { return m_temp.file("config/" + name); }
    void write(const wxString& name, const std::string& text) const { m_temp.write("config/" + name, text); }

private:
    TempDir m_temp;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_registry;
};

inline void collectLinks(const wxHtmlCell* cell, std::vector<wxHtmlLinkInfo>& links)
{
    for (; cell; cell = cell->GetNext())
    {
        if (const wxHtmlCell* child = cell->GetFirstChild())
        {
            collectLinks(child, links);
            continue;
        }
        // Every word of an anchor carries its own copy of the link.
        const wxHtmlLinkInfo* link = const_cast<wxHtmlCell*>(cell)->GetLink();
        if (link && (links.empty() || links.back().GetHref() != link->GetHref() ||
                     links.back().GetTarget() != link->GetTarget()))
            links.push_back(*link);
    }
}

/// The links of the HTML window's page, in document order, as the view parsed them.
inline std::vector<wxHtmlLinkInfo> pageLinks(wxHtmlWindow& window)
{
    std::vector<wxHtmlLinkInfo> links;
    collectLinks(window.GetInternalRepresentation(), links);
    return links;
}

/// Every top-level window of that title that is not on its way out.
inline int windowsTitled(const wxString& title)
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* frame = dynamic_cast<wxTopLevelWindow*>(window);
        if (frame && frame->GetTitle() == title && !frame->IsBeingDeleted())
            ++count;
    }
    return count;
}
