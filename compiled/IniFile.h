// IniFile: the injector pulse width and duty cycle of a log record, computed by hand from the record and
// the configuration, for the log history's interpreted way (firmware 1.2.27 and later).
#pragma once

#include "common/Containers.h"
#include "common/QuorMatrix.h"

#include <wx/arrstr.h>

#include <map>
#include <memory>

class STDataModelBase;
class STDataModelSerial;
class VEZAPacket;

namespace inifiles {

class IniFile
{
public:
    /// Enabled when the connected firmware ("FirmwareInfo") is 1.2.27 or later.
    IniFile();
    virtual ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    /// Takes a realtime record (type 7, subtype 1 to 3) holding at least the bytes the items read;
    /// false for anything else, and the current record stays.
    bool set(const VEZAPacket* packet);
    /// Takes a private copy of the configuration and writes the injector curves of page 31 into the copy;
    /// false for a null model or one that cannot be copied.
    bool set(const STDataModelBase* model);
    /// The names of `symbols` this evaluator computes (none when not enabled), in the hash's order.
    const wxArrayString& initRequiredSymbols(const DoubleHash& symbols);
    /// Sets the chosen names in `values`; nothing without a record and a configuration.
    void calculateRequiredSymbols(DoubleHash& values);
    /// The named item; 0 for a name it does not compute.
    double call(const wxString& name);
    bool isEnabled() const { return m_enabled; }
    /// The private configuration (null before `set`).
    const STDataModelSerial* getModel() const { return m_model.get(); }

    double pulseWidth();
    double dutyCycle();

    /// Data bytes a record must hold: the items read up to byte 17.
    static constexpr int RECORD_BYTES = 18;

private:
    void fillVirtualPage();
    double scalar_u08(int page, int offset, double scale, double translate);
    double scalar_u16(int page, int offset, double scale, double translate);
    QuorMatrix<double> array(int page, int offset, int rows, int cols, double scale, double translate);

    double batADC();
    double rpmVHR();
    double pulseWidth_raw();
    double injopen();
    double battfac();
    double injocfuel();
    double injrampup_battfac();
    double config11();
    bool deadTimeCurve();
    double batteryVoltage();
    double calc_PulseWidth_vbatt1();
    double calc_PulseWidth_vbatt2();
    double calc_PulseWidth_vbatt_s1();
    double calc_PulseWidth_vbatt();
    double calc_PulseWidth_ramp4();
    double calc_PulseWidth_ramp2();
    double calc_PulseWidth_ramp_index();
    double calc_PulseWidth_ramp1();
    double calc_PulseWidth_ramp();
    double cycleFreq();

    bool m_enabled = false;
    std::unique_ptr<STDataModelSerial> m_model;
    const unsigned char* m_record = nullptr;
    unsigned char m_recordLength = 0;
    std::map<wxString, double (IniFile::*)()> m_names;
    wxArrayString m_required;
};

} // namespace inifiles
