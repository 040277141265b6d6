// Shared pieces of the widget tests: a gauge-group manager that records what it is asked.
#pragma once

#include "widgets/GaugeGroupManagerIF.h"

#include <utility>
#include <vector>

namespace widgetstest {

class RecordingGroupManager : public GaugeGroupManagerIF
{
public:
    bool IsEditMode() override { return editMode; }
    void SaveTheme(int gaugeId, const wxString& theme) override { saved.emplace_back("theme", theme); }
    void SaveDesc(int gaugeId, const wxString& descriptor) override
    {
        saved.emplace_back("desc", descriptor);
    }
    void SaveSymbolname(int gaugeId, const wxString& symbol) override
    {
        saved.emplace_back("symbol", symbol);
    }
    void SaveSymbol(int gaugeId, const wxString& symbol) override { saved.emplace_back("symbol", symbol); }
    void ProcessWidgetCommand(wxVariantHash& command) override { commands.push_back(command); }
    int GetFirstFocusedWinID() override { return -1; }
    void DoAddGauge(GaugeProperties record) override { added.push_back(record); }
    void ResetGaugesMinMax(const wxString& group) override {}

    void OnSetItemFocusId(wxCommandEvent& event) override { record("focus", event); }
    void OnAddGauge(wxCommandEvent& event) override { record("add", event); }
    void OnRemoveGauge(wxCommandEvent& event) override { record("remove", event); }
    void OnSave(wxCommandEvent& event) override { record("save", event); }

    struct Handled
    {
        wxString handler;
        wxObject* userData;
    };
    void record(const wxString& handler, wxCommandEvent& event)
    {
        handled.push_back(Handled{handler, event.GetEventUserData()});
    }

    bool editMode = false;
    std::vector<std::pair<wxString, wxString>> saved;
    std::vector<wxVariantHash> commands;
    std::vector<GaugeProperties> added;
    std::vector<Handled> handled;
};

} // namespace widgetstest
