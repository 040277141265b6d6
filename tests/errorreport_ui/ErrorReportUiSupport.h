// Folders, settings, a local support service and a scripted prompter for the error-report windows.
#pragma once

#include "canvas/BitmapCanvasSystemSettings.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "drawing/IconSetsHelper.h"
#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportJobs.h"
#include "errorreport/ReportPackager.h"
#include "errorreport/ui/ErrorReportPrompter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "tests/support/ZipListing.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace errorreportui {

/// Answers every box with the next scripted id (OK when the script is empty) and records what it was asked.
class ScriptedPrompter : public ErrorReportPrompter
{
public:
    ScriptedPrompter() { m_previous = install(this); }
    ~ScriptedPrompter() override { install(m_previous); }

    int box(wxWindow*, const wxString& message, const bcLinkInfo& link, const wxString& caption, long,
            const MsgDlgExtraButtonsObjArray& extra) override
    {
        messages.push_back(message);
        captions.push_back(caption);
        links.push_back(link.m_link);
        wxString labels;
        for (size_t i = 0; i < extra.size(); ++i)
            labels << extra[i].GetLabel() << "|";
        extraLabels.push_back(labels);
        if (answers.empty())
            return wxOK;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool chooseFiles(wxWindow*, wxArrayString& paths) override
    {
        paths = files;
        return !files.empty();
    }
    bool chooseFolder(wxWindow*, wxString& chosen) override
    {
        chosen = folder;
        return !folder.empty();
    }

    std::vector<int> answers;
    std::vector<wxString> messages;
    std::vector<wxString> captions;
    std::vector<wxString> links;
    std::vector<wxString> extraLabels;
    wxArrayString files;
    wxString folder;

private:
    ErrorReportPrompter* m_previous;
};

/// A work folder with its reports folder, a configuration folder, a store and the local service.
struct ReportWorld
{
    DirHelper::Scope dirs;
    WebTestServer server;
    WebTestSettings web;
    TempDir work;
    ErrorReportManager store;
    explicit ReportWorld(long timeout = 15, bool secure = true, bool trusted = true)
        : web(trusted ? server.caFile() : server.otherCaFile(), timeout)
    {
        // The program sets the toolkit's look and icon sets up at start.
        BitmapCanvasSystemSettings::Init(-1);
        IconSetsHelper::Init();
        DirHelper::SetPath(DH_WORKDIR_BASE, work.path());
        wxFileName::Mkdir(ReportPackager::GetErrorDir(), 0700, wxPATH_MKDIR_FULL);
        web.writeConfigFile("password.txt", "0A1B2C3D\n");
        web.writeConfigFile("gauges.ini", "[g]\nx=1\n");
        ErrorReportDesc::SetServer((secure ? server.secureBase() : server.base()) + "/quordesk/bugreports/");
        store.LoadFile(work.file("reports.db"));
    }
    ~ReportWorld()
    {
        ErrorReportHelper::Shutdown();
        ErrorReportDesc::SetServer(wxString());
    }
};

using ziplisting::membersOf;
using ziplisting::memberText;
using ziplisting::run;

} // namespace errorreportui
