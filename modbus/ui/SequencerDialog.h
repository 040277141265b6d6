// The sequencer window of a Modbus device: one notebook page per mode with a row per step (lamp, name,
// "ON"); the lamps follow the device's realtime step "seq_processIdx" and "ON" writes the mode and step
// into configuration page 10.
#pragma once

#include "audio/SequencerConfig.h"
#include "data/RTDataMgr.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <vector>

class CommandRequestBase;
class SimpleLED;
class wxNotebook;
class wxStaticText;

class SequencerModePanel : public wxPanel
{
public:
    static constexpr int CommandPage = 10;

    SequencerModePanel(wxWindow* parent, const SequencerConfig& config, CommandRequestBase* sink);

    /// Moves the realtime lamp to step `index`; an index outside the steps is ignored.
    void updateSequenceIdx(int index);

    size_t stepCount() const { return m_config.m_elements.size(); }
    SimpleLED* lamp(size_t step) const { return m_lamps[step]; }
    wxStaticText* name(size_t step) const { return m_names[step]; }
    /// The window id of step `step`'s "ON" button.
    int buttonId(size_t step) const;

private:
    void onOnButton(wxCommandEvent& event);

    SequencerConfig m_config;
    std::vector<SimpleLED*> m_lamps;
    std::vector<wxStaticText*> m_names;
    std::map<int, int> m_stepOfButton;
    wxStaticText* m_cycles = nullptr;
    int m_page = CommandPage;
    int m_offset = 0;
    int m_lastLit = -1;
    CommandRequestBase* m_sink;
};

class SequencerPanel : public wxPanel, public RTDataViewerBase
{
public:
    static constexpr int NotebookId = 6000;

    /// Reads the mode files from `modeFolder` (with its trailing separator).
    SequencerPanel(wxWindow* parent, RTDataMgrBase* manager, CommandRequestBase* sink,
                   const wxString& modeFolder);
    ~SequencerPanel() override;

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    const std::vector<SequencerModePanel*>& modes() const { return m_modes; }
    wxNotebook* notebook() const { return m_notebook; }

private:
    void createModes();

    std::vector<wxString> m_modeNames;
    std::vector<wxString> m_modeFiles;
    wxNotebook* m_notebook = nullptr;
    std::vector<SequencerModePanel*> m_modes;
    CommandRequestBase* m_sink;
};

class SequencerDialog : public wxFrame
{
public:
    /// The mode files of the selected Modbus device.
    SequencerDialog(wxWindow* parent, RTDataMgrBase* manager, CommandRequestBase* sink);
    SequencerDialog(wxWindow* parent, RTDataMgrBase* manager, CommandRequestBase* sink,
                    const wxString& modeFolder);

    SequencerPanel* panel() const { return m_panel; }

private:
    void buildGUI(const wxString& modeFolder);

    RTDataMgrBase* m_manager;
    CommandRequestBase* m_sink;
    SequencerPanel* m_panel = nullptr;
};
