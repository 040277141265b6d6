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
    bool SaveSymbol(int gaugeId, const wxString& symbol) override
    {
        saved.emplace_back("symbol", symbol);
        return true;
    }
    void SetEditMode(bool mode) override { editMode = mode; }
    bool saveAllGroup(const wxString& group) override { return true; }
    bool SetActiveGroup(const wxString& group) override { return false; }
    void OnFrameClose(wxCloseEvent& event) override {}
    BackgroundImageSettings GetBackgroundSettings(int groupId) override { return BackgroundImageSettings(); }
    bool SaveBackgroundSettings(const BackgroundImageSettings& settings, int groupId) override
    {
        return false;
    }
    bool IsOk() override { return true; }
    void ProcessWidgetCommand(wxVariantHash& command) override { commands.push_back(command); }
    int GetFirstFocusedWinID() override { return -1; }
    void DoAddGauge(GaugeProperties record) override { added.push_back(record); }
    void ResetGaugesMinMax(const wxString& group) override {}
    wxWindow* getCarrierWindow(const wxString& groupName) override
    {
        carrierAskedFor.push_back(groupName);
        return carrier;
    }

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
    wxWindow* carrier = nullptr;
    std::vector<wxString> carrierAskedFor;
    std::vector<std::pair<wxString, wxString>> saved;
    std::vector<wxVariantHash> commands;
    std::vector<GaugeProperties> added;
    std::vector<Handled> handled;
};

} // namespace widgetstest

#include "widgets/QuorControlBase.h"

namespace widgetstest {

/// The least dashboard item: a rectangle that records the widget commands it gets.
class PlainControl : public QuorControlBase
{
public:
    PlainControl(wxWindow* parent, GaugeProperties& record, GaugeGroupManagerIF* manager, int id)
    {
        Create(parent, id, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height));
        initGroupMember(parent, record, manager, id);
        BackgroundImageChildrenInit(this);
    }
    void SetNewTheme(WidgetThemeTable* theme) override { m_theme = theme; }
    using QuorControlBase::SetNewTheme;
    void SaveNewTheme(const wxString& name) override { m_themeName = name; }
    wxRegion GetShape() override { return wxRegion(GetRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void ProcessWidgetCommand(wxVariantHash& command) override { commands.push_back(command); }

    std::vector<wxVariantHash> commands;
};

} // namespace widgetstest
