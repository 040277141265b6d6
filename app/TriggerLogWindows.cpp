/*
 * Opens the trigger-log graph window, either over the live ECU link or over a file, and registers
 * both ways under window names. The two open functions refuse while such a window exists, then
 * create the graph first, because the manager takes it as an argument, and hand the manager to the
 * graph afterwards. A live graph also gets an event source, an adapter over the main window's
 * dispatcher that a static map owns, not the graph.
 */
#include "app/TriggerLogWindows.h"

#include "app/MainFrame.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskEventDispatcher.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "config/QDPreferences.h"
#include "triggerlog/TriggerLogEventSource.h"
#include "triggerlog/ui/TriggerLogGraph.h"

#include <wx/filedlg.h>

namespace {

/// The main window's dispatcher behind the interface the trigger-log window knows.
class DispatcherSource : public TriggerLogEventSource
{
public:
    explicit DispatcherSource(QuorDeskEventDispatcher* dispatcher) : m_dispatcher(dispatcher) {}
    void addEventHandler(wxEvtHandler* handler) override { m_dispatcher->addEventHandler(handler); }
    void removeEventHandler(wxEvtHandler* handler) override { m_dispatcher->removeEventHandler(handler); }

private:
    QuorDeskEventDispatcher* m_dispatcher;
};

/// One source per dispatcher, living as long as the program.
TriggerLogEventSource* sourceOf(wxWindow* parent)
{
    // A parent that is no MainFrame, or one without a dispatcher, yields null, and the live graph
    // is then built without a source.
    auto* frame = dynamic_cast<MainFrame*>(parent);
    QuorDeskEventDispatcher* dispatcher = frame ? frame->GetEventDispatcher() : nullptr;
    if (!dispatcher)
        return nullptr;
    static std::map<QuorDeskEventDispatcher*, std::unique_ptr<DispatcherSource>> sources;
    // The entry starts as null on first use, so each dispatcher gets its adapter once and later
    // calls return the same pointer.
    auto& source = sources[dispatcher];
    if (!source)
        source = std::make_unique<DispatcherSource>(dispatcher);
    return source.get();
}

bool alreadyOpen()
{
    if (!wxWindow::FindWindowByName(TriggerLogGraph::TITLE))
        return false;
    MyApp::ShowMessageBox(
        "Another triggerlog window is already open\nPlease close it first and try it again!", "Information",
        wxOK | wxICON_INFORMATION, MsgDlgExtraButtonsObjArray());
    return true;
}

bool openLive(wxWindow* parent, const wxVariantHash&)
{
    // False here means that another window was open; a graph that opened without a usable link
    // still counts as success.
    return OpenLiveTriggerLog(parent) != nullptr;
}

bool openFile(wxWindow* parent, const wxVariantHash& args)
{
    wxVariantHash given(args);
    auto file = given.find("file");
    wxString path = file != given.end() ? file->second.GetString() : wxString();
    if (path.empty())
    {
        // Asked before the chooser so that the user does not pick a file in vain; a path given by
        // the caller is checked in OpenTriggerLogFile instead.
        if (alreadyOpen())
            return true;
        wxFileDialog dialog(parent, "Open triggerlog", DirHelper::GetPath(DH_WORKDIR, false), "",
                            "Log files (*.triggerlog)|*.triggerlog;|Any files (*.*)|*.*", wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return true;
        path = dialog.GetPath();
    }
    OpenTriggerLogFile(parent, path);
    return true;
}

} // namespace

TriggerLogGraph* OpenLiveTriggerLog(wxWindow* parent)
{
    if (alreadyOpen())
        return nullptr;
    auto* frame = dynamic_cast<MainFrame*>(parent);
    QuorDeskController* controller = frame ? frame->GetController() : nullptr;
    QuorDeviceController* device = controller ? controller->getDeviceController() : nullptr;
    auto* graph = new TriggerLogGraph(parent, sourceOf(parent), "");
    if (!device)
    {
        graph->setStatusMessage("No ECU link to record from");
        graph->setTriggerLogMgr(nullptr);
        return graph;
    }
    auto* manager = new TriggerLogManager(device, "", graph);
    if (!manager->m_ready)
    {
        // The graph is told it has no manager before this one is deleted, so it is not left
        // pointing at it.
        graph->setTriggerLogMgr(nullptr);
        delete manager;
        graph->setStatusMessage("The ECU link cannot record a trigger log now");
        return graph;
    }
    graph->setTriggerLogMgr(manager);
    manager->m_parent = parent;
    // Without a stored setting the default 1 applies and recording starts by itself. The start
    // button's event is posted, not handled here, so it runs only after control is back in the
    // event loop.
    if (QDPreferences::GetValueLong("/taudio/auto_start_tlog", 1L) == 1)
    {
        wxCommandEvent start(wxEVT_BUTTON, idTLogGK7StartButton);
        wxPostEvent(graph, start);
    }
    return graph;
}

TriggerLogGraph* OpenTriggerLogFile(wxWindow* parent, const wxString& path)
{
    if (alreadyOpen())
        return nullptr;
    auto* graph = new TriggerLogGraph(parent, nullptr, DirHelper::GetPath(DH_WORKDIR, false));
    auto* manager = new TriggerLogManager(nullptr, path, graph);
    graph->setTriggerLogMgr(manager);
    manager->m_parent = parent;
    return graph;
}

void RegisterTriggerLogWindows()
{
    WindowRegistry::RegisterWindow("Record triggerlog", openLive);
    WindowRegistry::RegisterWindow("TriggerLogFrame", openLive);
    WindowRegistry::RegisterWindow("Analyze triggerlog file", openFile);
    WindowRegistry::RegisterWindow("TriggerLogGraph", openFile);
}

void CloseTriggerLogWindows(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
        if (auto* graph = dynamic_cast<TriggerLogGraph*>(child))
        {
            // Deleting the child removes it from the list being walked, so the loop must end here.
            delete graph;
            return;
        }
}
