// A small floating frame without a caption that shows a trigger settings validation: one row per failed
// rule with the icon of its severity and its message, or the single row "All settings are OK". The result
// pane's caption serves as the title bar: a press on it moves the window.
#pragma once

#include "common/Containers.h"
#include "dialogs/outputs/TriggerSettingsValidator.h"

#include <wx/frame.h>

#include <memory>
#include <vector>

class wxAuiManager;
class wxAuiManagerEvent;
class wxListCtrl;

class TriggerSettingsValidatorGUI : public wxFrame
{
public:
    /// Reads the rule file from the config folder; the window stays hidden until its creator shows it.
    explicit TriggerSettingsValidatorGUI(wxWindow* parent);
    ~TriggerSettingsValidatorGUI() override;

    /// Validates `values` (they replace the evaluator's inputs) and shows the result.
    void validate(const DoubleHash& values);
    void updateResult(const std::vector<Rule>& rules);

    wxListCtrl* list() const { return m_list; }
    /// Whether a press has started a move that has not ended yet.
    bool isMoving() const { return m_moving; }

private:
    void buildGUI();
    void addHeader();
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnClose(wxAuiManagerEvent& event);
    void endMove();

    DoubleHash m_values;
    std::unique_ptr<TriggerSettingsValidatorBase> m_evaluator;
    std::unique_ptr<wxAuiManager> m_manager;
    wxListCtrl* m_list = nullptr;
    bool m_moving = false;
    wxPoint m_pressAt;
    wxPoint m_frameAt;

    wxDECLARE_EVENT_TABLE();
};
