// Calibration hooks: what a dialog's Start and Stop calibration buttons reach. The wide-band oxygen
// sensor hook sends the ECU the menu-mode commands that begin and end a calibration run.
#pragma once

#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <map>

class CommandRequestBase;

class CalibrationBase : public RTDataViewerBase
{
public:
    CalibrationBase() = default;
    ~CalibrationBase() override = default;

    void SetCommandRequest(CommandRequestBase* request) { m_request = request; }
    void SetDataMgrObj(STDataMgrBase* manager) { m_stDataMgr = manager; }
    /// Stores the viewer under the name, replacing an earlier one of that name; not owned.
    void AddSTViewer(const wxString& name, STDataViewerBase* viewer) { m_viewers[name] = viewer; }
    STDataViewerBase* getSTViewer(const wxString& name) const;

    virtual void start() = 0;
    virtual void stop() = 0;

protected:
    /// Sends the command when the ECU is connected; otherwise refuses it, telling the user when `tell`.
    bool send(const wxString& command, bool tell);

    CommandRequestBase* m_request = nullptr;
    STDataMgrBase* m_stDataMgr = nullptr;
    std::map<wxString, STDataViewerBase*> m_viewers;
};

class CalibrationWBO2 : public CalibrationBase
{
public:
    static const char* const StartCommand;
    static const char* const StopCommand;

    CalibrationWBO2() = default;
    /// Ends a run that may still be going.
    ~CalibrationWBO2() override;

    void start() override;
    void stop() override;

    void SetValue(double) override {}
    void refresh(DoubleHash*) override {}
    void require() override {}
    /// The hook registered no realtime symbol, so it has nothing to give back; lowering "stallO2" would
    /// take the registration of the gauge that shows it.
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}

private:
    wxString m_symbolName = "stallO2";
};

/// Names a configuration symbol for a hook; takes no part in reading or writing.
class STDataViewerCalibration : public STDataViewerBase
{
public:
    explicit STDataViewerCalibration(const Symbol& symbol) : m_symbol(symbol) {}
    void update() override {}
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "STDataViewerCalibration - " + m_symbol.getName(); }

private:
    Symbol m_symbol;
};
