// A super curve: a set of curves of which the configuration picks one (the first whose condition holds,
// else the last), shown by one embedded curve editor that is replaced when the choice changes.
#pragma once

#include "data/STDataMgr.h"
#include "parsers/EditorDescs.h"

#include <wx/panel.h>

class CurveEditor;
class GaugeDescManager;
class RTDataMgrBase;
class StaticViewersController;
class SymbolMgr;
class UserDialogBase;

/// The window hosting a super curve: it gets each new editor's controller for its buttons and the
/// curve's title. The dialog frames implement it.
class SuperCurveHost
{
public:
    virtual ~SuperCurveHost() = default;
    /// `first` is true for the first curve of the panel (the host lays itself out and shows itself then).
    virtual void onCurveCreated(StaticViewersController* controller, const wxString& title, bool first) = 0;
};

class SuperCurveEditor : public wxPanel, public STDataViewerBase
{
public:
    /// Registers with the configuration data manager and shows the first choice. The host may be null.
    SuperCurveEditor(wxWindow* parent, SuperCurveHost* host, SuperCurveDescriptor* descriptor,
                     QuorCurveDialogDescH* curves, UserDialogBase* dialogManager, STDataMgrBase* stDataMgr,
                     RTDataMgrBase* rtDataMgr, SymbolMgr* symbols, GaugeDescManager* gaugeDescMgr);
    ~SuperCurveEditor() override;

    /// Chooses the curve again from the configuration values.
    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "SuperCurveEditor"; }

    void changeToCurve(const wxString& curveName);
    void createCurve(QuorCurveDialogDesc* curve);
    wxWindow* getCurrentCurve() const;
    CurveEditor* getCurrentCurveEditor() const { return m_currentCurve; }

private:
    SuperCurveHost* m_host;
    SuperCurveDescriptor* m_descriptor;
    QuorCurveDialogDescH* m_curves;
    UserDialogBase* m_dialogManager;
    RTDataMgrBase* m_rtDataMgr;
    SymbolMgr* m_symbolMgr;
    CurveEditor* m_currentCurve = nullptr;
    GaugeDescManager* m_gaugeDescMgr;
};
