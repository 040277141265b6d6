#include "app/TriggerSignalWindows.h"

#include "app/MyApp.h"
#include "app/WindowRegistry.h"
#include "audio/SignalGenWx.h"
#include "audio/ui/SignalGenDialog.h"
#include "audio/ui/SignalPlayDlg.h"
#include "audio/ui/SoundFrame.h"
#include "audio/ui/SparkMyFrame.h"
#include "common/Logger.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/Helper.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace {

/// Writes the WAV file of `folder`'s "trigger.ini" beside it on the GUI thread and shows the outcome.
void showOutcome(const SignalGenWx& generator, int result)
{
    // A written file is no error: it gets the information box, a failure the error box.
    if (result == SignalGenWx::OK)
        ErrorPresenter::get().showInfo("Information", generator.lastMessage());
    else
        ErrorPresenter::get().showError("Error", generator.lastMessage());
}

void generateFromFolder(const wxString& folder)
{
    const wxString path = wxFileName(folder, "trigger.ini").GetFullPath();
    if (!wxFileExists(path))
    {
        ErrorPresenter::get().userLog(UL_WARNING,
                                      "Trigger ini file " + path + " not found: unable to play trigger.");
        return;
    }
    Logger::log(LOG_MESSAGE, "MainFrame::OnGenTrigger()");
    ErrorPresenter::get().userLog(UL_OK, "Trigger ini file " + path +
                                             " found. Generating wav file... it may take a while.");
    SignalGenWx generator;
    const int result = generator.generateWavFile(path);
    showOutcome(generator, result);
}

} // namespace

void RegisterTriggerSignalWindows()
{
    // The folder comes in "folder" when given, else from the folder chooser.
    WindowRegistry::RegisterWindow("Generate Trigger waw", [](wxWindow* parent, const wxVariantHash& args) {
        wxVariantHash given(args);
        auto folder = given.find("folder");
        if (folder != given.end())
        {
            generateFromFolder(folder->second.GetString());
            return true;
        }
        const wxString start = wxGetCwd();
        const wxString chosen =
            Helper::ChooseDirectory(parent, "Select trigger directory", start, start, false);
        if (!chosen.empty())
            generateFromFolder(chosen);
        return true;
    });

    // The dialog that describes a WAV file; its OK writes the file on the GUI thread.
    WindowRegistry::RegisterWindow("Generate trigger WAV dialog", [](wxWindow* parent, const wxVariantHash&) {
        SignalGenDialog dialog(parent);
        HelpUtil::bindHelpKey(&dialog, "Trigger play");
        if (dialog.ShowModal() != wxID_OK)
            return true;
        MyApp::ShowMessageBox("Press OK to begin generating file.\nThe process may take a while",
                              "Information", wxOK | wxICON_INFORMATION, MsgDlgExtraButtonsObjArray());
        SignalGenWx generator;
        showOutcome(generator,
                    generator.generateWavFile(dialog.getParameters(), dialog.getOutputDirectory()));
        return true;
    });

    // A new live trigger play frame each time; several may play at once, each with its own controller.
    WindowRegistry::RegisterWindow("Trigger play", [](wxWindow* parent, const wxVariantHash&) {
        (new SoundFrame(parent, L"Trigger play", wxDefaultCoord, wxDefaultCoord))->Show(true);
        return true;
    });

    // The spark tester, a child of an invisible frame of its own; closing it ends its threads.
    WindowRegistry::RegisterWindow("Spark Tester", [](wxWindow*, const wxVariantHash&) {
        auto* holder = new wxFrame(nullptr, wxID_ANY, "Spark Tester");
        auto* tester = new SparkMyFrame(holder, "Spark Tester");
        tester->Bind(wxEVT_DESTROY, [holder, tester](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == tester)
                holder->Destroy();
            event.Skip();
        });
        tester->Show(true);
        return true;
    });

    // The two-channel sine source of Tools > Play signal. It destroys itself when closed.
    WindowRegistry::RegisterWindow("Play signal", [](wxWindow* parent, const wxVariantHash&) {
        auto* player = new SignalPlayDlg(parent);
        HelpUtil::bindHelpKey(player, "Trigger play");
        player->Show(true);
        return true;
    });
}
