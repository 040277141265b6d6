// The log graph's profile editors as the program installs them: the descriptor and theme editors (one per
// graph and profile, focused when open) and the profiles editor.
#pragma once

#include "loghistory/graph/MultiValueGraph.h"

class MVG_DescEditor;

class LogGraphEditors : public MVG_EditorsIF
{
public:
    void OpenDescEditor(MultiValueGraph& graph, unsigned profileId, long nodeId, long entryId) override;
    void OpenThemeEditor(MultiValueGraph& graph, unsigned themeId) override;
    void OpenProfilesEditor(MultiValueGraph& graph) override;

    /// The editor open for the graph and profile, or null.
    static MVG_DescEditor* FindDescEditor(MultiValueGraph& graph, unsigned profileId);
};

/// Installs the editors into every log graph of the program.
void InstallLogGraphEditors();
