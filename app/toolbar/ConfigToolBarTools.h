// The toolbar tools of the ECU configuration: the sanity check on demand, whose outcome colours its icon,
// and the Read, Write and Burn buttons, which move the configuration between the program and the ECU,
// follow the link and the pending edits as a configuration viewer, and blink Burn while the ECU reports
// its EEPROM busy.
#pragma once

#include "app/ToolBarTools.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"

#include <wx/timer.h>

#include <functional>
#include <memory>

class FirmwareInfo;
class STDataModelBase;
class UserDialogBase;

class TbTbConfigValidate : public QuorToolBarToolBase
{
public:
    enum
    {
        RED = 0,
        GREY = 1,
        GOLD = 2,
        GREEN = 3,
        BROKEN = 4
    };

    explicit TbTbConfigValidate(int winId);
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Runs the sanity check and shows its outcome.
    void OnTool(wxCommandEvent& event) override;
    /// The icon of a validator answer; -1 keeps the icon.
    static int StateOfAnswer(int answer);
    /// Shows the outcome of an answer.
    void ShowAnswer(int answer);

private:
    STDataModelBase* m_model = nullptr;
    FirmwareInfo* m_info = nullptr;
    UserDialogBase* m_dialogs = nullptr;

    wxDECLARE_ABSTRACT_CLASS(TbTbConfigValidate);
};

class TbTbStaticControl : public QuorToolBarToolBase, public STDataViewerBase, public RTDataViewerBase
{
public:
    enum
    {
        INACTIVE = 0,
        ACTIVE = 1,
        WARNING = 2
    };
    static constexpr int BlinkPeriodMs = 500;

    /// `name` is "Read", "Write" or "Burn"; any other name makes an inert button.
    TbTbStaticControl(int winId, const wxString& name);
    ~TbTbStaticControl() override;

    void Init() override;
    /// Need 24: registers with the configuration data manager as a viewer.
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    void OnTool(wxCommandEvent& event) override;

    // Configuration viewer: enabled, disabled and highlighted by the link and the queues.
    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override;

    // Realtime viewer of "isEEBusy".
    void SetValue(double value) override;
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    /// Write and Burn write the ECU's pages, and Read while the link reads the ECU or looks for it again
    /// reads them: they go through `hold` (given the tool's whole name and the run that does it; true when it
    /// is held for later or told refused, false when it may run now). While the link reads the ECU or looks
    /// for it again the tools stay pressable. One for every tool.
    using Hold = std::function<bool(const wxString& name, std::function<void()> run)>;
    static void SetHold(Hold hold);

    void highlight(bool on);
    const wxString& GetName() const { return m_name; }
    bool IsBlinking() const { return m_timer.IsRunning(); }
    bool IsValueValid() const { return m_valueValid; }

private:
    void OnTimer(wxTimerEvent& event);
    bool IsLinkOnline() const;
    void Enable(bool enable);
    bool IsEnabled() const;

    /// Write or Burn now.
    void Run(const wxString& name);

    wxString m_name;
    /// Gone with the tool: a held press of a removed tool does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    wxString m_symbol = "isEEBusy";
    wxTimer m_timer;
    bool m_valueValid = false;
    bool m_symbolRegistered = false;

    wxDECLARE_ABSTRACT_CLASS(TbTbStaticControl);
};
