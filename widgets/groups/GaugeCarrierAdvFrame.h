// A floating frame with a data-defined dialog of the ECU description and, to its right, one live gauge
// per watched symbol, so that a calibration's settings change in view of the value they concern. Each
// gauge sits in a panel carrier of its own; the frame itself carries no group.
#pragma once

#include "widgets/groups/GaugeCarrierBase.h"

#include <wx/frame.h>

#include <functional>

class RTDataMgrBase;
class RTDataViewerBase;
class STDataMgrBase;
class SymbolMgr;
class UserDialog;
class wxBoxSizer;
class wxFlexGridSizer;

class GaugeCarrierAdvFrame : public wxFrame
{
public:
    /// `count` is the number of gauges to come: the grid gets the dialog column and one per gauge.
    GaugeCarrierAdvFrame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                         unsigned int count, long style = wxDEFAULT_FRAME_STYLE);
    /// Takes every gauge off its realtime data manager.
    ~GaugeCarrierAdvFrame() override;

    void SetDataMgrObj(RTDataMgrBase* manager) { m_rtDataMgr = manager; }
    void SetDataMgrObj(STDataMgrBase* manager) { m_stDataMgr = manager; }

    /// The laid-out dialog and its button row, made by the dialog module for this frame.
    struct DialogWindows
    {
        /// Scrolls; its virtual size is the dialog's full size.
        wxWindow* dialog = nullptr;
        wxWindow* buttons = nullptr;
    };
    /// Makes the dialog's windows as children of `parent` on the configuration data manager; installed
    /// by the module that lays out data-defined dialogs.
    using DialogMaker = std::function<DialogWindows(wxWindow* parent, UserDialog* dialog, SymbolMgr* symbols,
                                                    STDataMgrBase* manager)>;
    static DialogMaker SetDialogMaker(DialogMaker maker);

    /// Keeps the calibration hook (not owned: it must outlive the frame), registers it as a realtime
    /// viewer with the frame's realtime data manager and gives it that manager; the frame takes it off
    /// the manager again when it goes. Null takes the current hook off.
    void SetCalibrationBase(RTDataViewerBase* hook);
    RTDataViewerBase* GetCalibrationBase() const { return m_calibration; }

    /// Puts the dialog with its button row into the first column; always true.
    bool addDialog(UserDialog* dialog, SymbolMgr* symbols);
    /// Adds one gauge in a panel of its own as the next column; false when no gauge was made.
    bool addGauge(GaugeProperties& record);

    wxFlexGridSizer* GetGridSizer() const { return m_gridSizer; }
    const wxWindowHashInt& GetGaugeWindows() const { return m_gaugeWindows; }

    STDataMgrBase* m_stDataMgr = nullptr;
    RTDataMgrBase* m_rtDataMgr = nullptr;
    wxBoxSizer* m_dialogSizer = nullptr;
    wxWindowHashInt m_gaugeWindows;

private:
    wxFlexGridSizer* m_gridSizer = nullptr;
    RTDataViewerBase* m_calibration = nullptr;
};
