// The theme editor of the log graph: one row per theme property with its value as text (colours in the
// program's colour field with its dialog); Apply shows the values on the graph at once, Save writes them to
// the theme store, Restore goes back to the last saved values.
#pragma once

#include "descriptors/MultiGraphDesc.h"
#include "loghistory/graph/MultiValueGraph.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

class ColorSetupPanel;
class ControlColorContentValidator;
class GaugeDescManager;
class MultiGraphDescManager;
class wxButton;
class wxTextCtrl;

class MVG_ThemeEditor : public wxFrame
{
public:
    /// Builds and shows the editor of one theme of `profiles` (null: the store of `manager`).
    MVG_ThemeEditor(wxWindow* parent, GaugeDescManager* manager, int profileId,
                    MultiGraphDescManager* profiles = nullptr);
    ~MVG_ThemeEditor() override;

    /// The graph that previews the applied values.
    void SetMultiGraph(MultiValueGraph* graph) { m_multiGraph = graph; }
    void Apply();
    /// Applies pending edits and writes the theme; false (Save stays on) when the store failed.
    bool Save();
    void SaveAs();
    void Rename();
    /// Puts the restore point's values back into the store's theme and the rows.
    void RestoreTheme();
    void ProcessChange(int type);
    /// A colour row's dialog, as its button opens it: the chosen colour keeps the row's alpha.
    void ChooseColour(size_t row);
    int ProfileId() const { return m_profileId; }

    struct ThemeLine
    {
        MultiGraphThemeProperty property;
        /// The row's text box: the number field, or the colour field's text.
        wxTextCtrl* text = nullptr;
        /// The null and modified states of the row's field.
        ControlColorContentValidator* field = nullptr;
        /// The colour field of a colour row; null for numbers.
        ColorSetupPanel* colour = nullptr;
    };
    std::vector<ThemeLine> m_lines;
    wxButton* m_applyButton = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_restoreButton = nullptr;

    static const char* const kTitlePrefix;

private:
    void InitEditor();
    MultiGraphTheme& Theme();

    MultiGraphDescManager* m_mgManager;
    wxWeakRef<MultiValueGraph> m_multiGraph;
    std::unique_ptr<MultiGraphTheme> m_backup;
    int m_profileId;
    wxVariantHash m_states;
    int m_dropObserver = 0;
    int m_themeDropObserver = 0;
    bool m_dropped = false;
};
