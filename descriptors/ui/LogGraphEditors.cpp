#include "descriptors/ui/LogGraphEditors.h"

#include "descriptors/ui/MVG_DescEditor.h"
#include "descriptors/ui/MVG_ProfilesEditor.h"
#include "descriptors/ui/MVG_ThemeEditor.h"

MVG_DescEditor* LogGraphEditors::FindDescEditor(MultiValueGraph& graph, unsigned profileId)
{
    for (wxWindow* child : graph.GetChildren())
        if (auto* editor = dynamic_cast<MVG_DescEditor*>(child))
            if (!editor->IsBeingDeleted() && editor->IsShown() &&
                editor->ProfileId() == static_cast<int>(profileId))
                return editor;
    return nullptr;
}

void LogGraphEditors::OpenDescEditor(MultiValueGraph& graph, unsigned profileId, long nodeId, long entryId)
{
    if (MVG_DescEditor* open = FindDescEditor(graph, profileId))
    {
        open->Raise();
        open->SetFocus();
        return;
    }
    auto* editor =
        new MVG_DescEditor(&graph, graph.GetDescManager(), static_cast<int>(profileId), graph.Profiles());
    editor->InitEditor(nodeId, entryId);
    editor->SetTargetGraph(&graph);
    editor->Show();
}

void LogGraphEditors::OpenThemeEditor(MultiValueGraph& graph, unsigned themeId)
{
    for (wxWindow* child : graph.GetChildren())
        if (auto* open = dynamic_cast<MVG_ThemeEditor*>(child))
            if (!open->IsBeingDeleted() && open->IsShown() && open->ProfileId() == static_cast<int>(themeId))
            {
                open->Raise();
                return;
            }
    auto* editor =
        new MVG_ThemeEditor(&graph, graph.GetDescManager(), static_cast<int>(themeId), graph.Profiles());
    editor->SetMultiGraph(&graph);
}

void LogGraphEditors::OpenProfilesEditor(MultiValueGraph& graph)
{
    new MVG_ProfilesEditor(&graph, graph.GetDescManager(), graph.Profiles());
}

void InstallLogGraphEditors()
{
    static LogGraphEditors editors;
    MultiValueGraph::SetEditors(&editors);
}
