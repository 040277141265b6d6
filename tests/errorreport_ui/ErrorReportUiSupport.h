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
    explicit ReportWorld(long timeout = 15, bool secure = false, bool trusted = true)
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

inline std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

/// The member names of a zip as `unzip` lists them.
inline std::multiset<std::string> membersOf(const wxString& zip)
{
    std::multiset<std::string> names;
    const std::string listing = run("unzip -Z1 '" + std::string(zip.utf8_str()) + "' 2>/dev/null");
    size_t start = 0;
    for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
        names.insert(listing.substr(start, end - start));
    return names;
}

inline std::string memberText(const wxString& zip, const std::string& member)
{
    return run("unzip -p '" + std::string(zip.utf8_str()) + "' '" + member + "' 2>/dev/null");
}

} // namespace errorreportui
