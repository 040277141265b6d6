/*
 * Computes injector pulse width and duty cycle from one realtime record and a private copy of the
 * configuration. Both set overloads must have succeeded before calculateRequiredSymbols writes
 * anything, and initRequiredSymbols chooses which names it writes. The results are built from
 * small item methods that reread the record and the configuration on each call, so nothing
 * computed is cached. Pulse width is the record's raw width plus an opening ramp and a
 * battery-dependent dead time, and duty cycle is derived from it and the engine speed.
 */
#include "compiled/IniFile.h"

#include "comm/packets/VEZAPacket.h"
#include "common/Math.h"
#include "common/QuorContext.h"
#include "common/QuorMatrixHelper.h"
#include "common/RPNTokens.h"
#include "data/STDataModel.h"
#include "firmware/id/FirmwareInfo.h"

namespace inifiles {

namespace {
// The injector opening curve of page 31, offsets 100 to 163.
const unsigned char kOpeningCurve[64] = {0,   78,  102, 118, 131, 141, 150, 158, 165, 171, 177, 182, 187,
                                         191, 195, 199, 203, 206, 209, 212, 215, 218, 220, 222, 225, 227,
                                         229, 230, 232, 234, 235, 237, 238, 240, 241, 242, 243, 244, 245,
                                         246, 247, 248, 249, 249, 250, 251, 251, 252, 252, 253, 253, 253,
                                         254, 254, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255};
constexpr int VirtualPage = 31;
// setRawData mode that stores a byte without marking it edited.
constexpr int StoreUnmarked = 2;
} // namespace

IniFile::IniFile()
{
    // This map is both the list of names initRequiredSymbols can pick and the dispatch table of
    // call, so a new item needs an entry only here.
    m_names["pulseWidth"] = &IniFile::pulseWidth;
    m_names["dutyCycle"] = &IniFile::dutyCycle;
    // Without a FirmwareInfo object the cast gives null and the evaluator stays disabled.
    if (auto* info = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo")))
        m_enabled = info->getFirmwareVersion() >= FirmwareVersion(1, 2, 27);
}

IniFile::~IniFile() = default;

bool IniFile::set(const VEZAPacket* packet)
{
    if (!packet || packet->getType() != 7)
        return false;
    const int subtype = packet->getSubType();
    // A record too short for the bytes the items read gives no values rather than bytes of another packet.
    if (subtype < 1 || subtype > 3 || packet->size() < 3 + RECORD_BYTES)
        return false;
    // The pointer is borrowed from the packet, so the packet must stay alive until the calculation
    // is done. With the three header bytes, the shortest packet accepted is 21 bytes.
    m_record = packet->data() + 3;
    m_recordLength = static_cast<unsigned char>(packet->size() - 3);
    return true;
}

bool IniFile::set(const STDataModelBase* model)
{
    const auto* serial = dynamic_cast<const STDataModelSerial*>(model);
    if (!serial)
        return false;
    // The curves go into a copy: written into the history's own configuration they would reach the ECU
    // with the next save or burn from memory.
    m_model = std::make_unique<STDataModelSerial>(*serial);
    fillVirtualPage();
    return true;
}

void IniFile::fillVirtualPage()
{
    // The four runs lie end to end on the page: 19 to 35, 36 to 99, 100 to 163 and 164 to 168.
    // calc_PulseWidth_ramp1 and calc_PulseWidth_vbatt_s1 read the last three at these offsets, so
    // both sides must change together.
    for (int i = 0; i <= 16; ++i)
        m_model->setRawData(static_cast<unsigned char>(i), VirtualPage, 19 + i, StoreUnmarked);
    for (int i = 0; i < 64; ++i)
        m_model->setRawData(static_cast<unsigned char>(i), VirtualPage, 36 + i, StoreUnmarked);
    for (int i = 0; i < 64; ++i)
        m_model->setRawData(kOpeningCurve[i], VirtualPage, 100 + i, StoreUnmarked);
    const unsigned char voltages[] = {8, 10, 12, 14, 16};
    for (int i = 0; i < 5; ++i)
        m_model->setRawData(voltages[i], VirtualPage, 164 + i, StoreUnmarked);
}

const wxArrayString& IniFile::initRequiredSymbols(const DoubleHash& symbols)
{
    // Cleared before the enabled check, so a disabled evaluator returns an empty list and
    // calculateRequiredSymbols then has nothing to write. The returned reference shows the member
    // itself and changes with the next call.
    m_required.Clear();
    if (!m_enabled)
        return m_required;
    for (const auto& entry : symbols)
        if (m_names.count(entry.first))
            m_required.Add(entry.first);
    return m_required;
}

void IniFile::calculateRequiredSymbols(DoubleHash& values)
{
    if (!m_record || !m_model)
        return;
    for (const wxString& name : m_required)
        values[name] = call(name);
}

double IniFile::call(const wxString& name)
{
    auto found = m_names.find(name);
    // Does not check for a configuration, so a direct caller must have set one first.
    return found == m_names.end() ? 0.0 : (this->*(found->second))();
}

double IniFile::scalar_u08(int page, int offset, double scale, double translate)
{
    // Page -1 is the record. An offset past its end counts as raw 0, which leaves scale *
    // translate.
    if (page == -1)
        return offset < m_recordLength ? scale * (m_record[offset] + translate) : scale * translate;
    return scale * (m_model->getRawData(page, offset) + translate);
}

double IniFile::scalar_u16(int page, int offset, double scale, double translate)
{
    if (page == -1)
    {
        const double raw = offset + 2 <= m_recordLength ? Math::getNumber(m_record + offset, 2) : 0;
        return scale * (raw + translate);
    }
    const unsigned char bytes[] = {m_model->getRawData(page, offset), m_model->getRawData(page, offset + 1)};
    return scale * (Math::getNumber(bytes, 2) + translate);
}

QuorMatrix<double> IniFile::array(int page, int offset, int rows, int cols, double scale, double translate)
{
    return m_model->getValue(page, offset, rows, cols, scale, translate);
}

double IniFile::batADC()
{
    return scalar_u08(-1, 9, 1, 0);
}
double IniFile::rpmVHR()
{
    // The translate of 1 keeps the speed above zero: raw 5999 reads as 6000.
    return scalar_u16(-1, 14, 1, 1);
}
double IniFile::pulseWidth_raw()
{
    // Reads bytes 16 and 17, the last ones RECORD_BYTES has to cover. A raw 2500 gives 10.
    return scalar_u16(-1, 16, 0.004, 0);
}
double IniFile::injopen()
{
    return scalar_u08(5, 32, 16, 0);
}
double IniFile::battfac()
{
    return scalar_u08(5, 33, 16, 0);
}
double IniFile::injocfuel()
{
    return scalar_u08(5, 36, 24, 0);
}
double IniFile::injrampup_battfac()
{
    return scalar_u08(5, 37, 16, 0);
}
double IniFile::config11()
{
    return scalar_u08(5, 62, 1, 0);
}
bool IniFile::deadTimeCurve()
{
    return (RPNInt::toInt32(config11()) & 2) != 0;
}
double IniFile::batteryVoltage()
{
    // Maps 0 to 255 onto 0 to 30 volts: a reading of 119 gives 14.
    return batADC() / 255 * 30;
}
double IniFile::calc_PulseWidth_vbatt1()
{
    // Dead time at the 19 volt end of the line in calc_PulseWidth_vbatt, held at 0 when the
    // battery correction exceeds the opening time.
    return injopen() > battfac() ? injopen() - battfac() : 0;
}
double IniFile::calc_PulseWidth_vbatt2()
{
    return injopen() + battfac() > 3840 ? 3840 : injopen() + battfac();
}
double IniFile::calc_PulseWidth_vbatt_s1()
{
    // The five dead times of page 9 are looked up over the voltages 8 to 16 that fillVirtualPage
    // wrote at offset 164.
    return QuorMatrixHelper::interpolate(array(9, 85, 1, 5, 16, 0), array(31, 164, 1, 5, 1, 0),
                                         batteryVoltage()) /
           1000;
}
double IniFile::calc_PulseWidth_vbatt()
{
    if (deadTimeCurve())
        return calc_PulseWidth_vbatt_s1();
    // With injopen 960 and battfac 192 the line runs from 1152 at 7 volts to 768 at 19, so 13
    // volts gives 960, and 0.96 after the division.
    return Math::linearInterpolation2D(7, calc_PulseWidth_vbatt2(), 19, calc_PulseWidth_vbatt1(),
                                       batteryVoltage()) /
           1000;
}
double IniFile::calc_PulseWidth_ramp4()
{
    if (batteryVoltage() <= 7)
        return 1;
    // The factor is 1/4096. At 14 volts with injrampup_battfac 4080 the result is about 0.77; it
    // meets the fixed 1 at 7 volts without a step.
    return 1 - (batteryVoltage() - 7) * injrampup_battfac() * 0.000244140625 / 30;
}
double IniFile::calc_PulseWidth_ramp2()
{
    const double ramp3 = injocfuel() * calc_PulseWidth_ramp4() / 1000 * 2 / 3;
    // calc_PulseWidth_ramp_index divides by this value, so it must not reach zero.
    return ramp3 > 0 ? ramp3 : 0.0000001;
}
double IniFile::calc_PulseWidth_ramp_index()
{
    return pulseWidth_raw() * 0.25 * 1000 * 0.00390625 / calc_PulseWidth_ramp2();
}
double IniFile::calc_PulseWidth_ramp1()
{
    // The factor is 1/256, so the curve's top value of 255 yields just under the whole of ramp2.
    return calc_PulseWidth_ramp2() *
           QuorMatrixHelper::interpolate(array(31, 100, 1, 64, 1, 0), array(31, 36, 1, 64, 1, 0),
                                         calc_PulseWidth_ramp_index()) *
           0.00390625;
}
double IniFile::calc_PulseWidth_ramp()
{
    if (!(injocfuel() > 0 && !deadTimeCurve()))
        return 0;
    const double ramp2 = calc_PulseWidth_ramp2();
    // Above two thirds of ramp2 the full ramp applies, below that the share from the curve. With
    // ramp2 at 0.8 the change comes at about 0.533.
    return pulseWidth_raw() > (ramp2 + ramp2) / 3 ? ramp2 : calc_PulseWidth_ramp1();
}
double IniFile::pulseWidth()
{
    // A zero width must stay zero; otherwise ramp and dead time would show an injection that did
    // not take place.
    if (pulseWidth_raw() == 0)
        return 0;
    return (pulseWidth_raw() + calc_PulseWidth_ramp()) + calc_PulseWidth_vbatt();
}
double IniFile::cycleFreq()
{
    return rpmVHR() / 120000;
}
double IniFile::dutyCycle()
{
    // At 6000 rpm cycleFreq is 0.05, so a pulse width of 10 gives a duty cycle of 50.
    return cycleFreq() * (pulseWidth() * 100);
}

} // namespace inifiles
