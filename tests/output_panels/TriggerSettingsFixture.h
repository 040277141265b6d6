// The trigger settings of an ECU description on one configuration page, held by a real configuration
// data manager: the thirteen symbols the editor and its host use, the reference tooth table "h10".."h17",
// and the choice names of the trigger type, missing-tooth type, special type and secondary trigger mode.
#pragma once
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <wx/arrstr.h>

#include <initializer_list>
#include <memory>

namespace TriggerFixture {

constexpr int Page = 1;
constexpr int PageSize = 64;
/// Byte offsets of the settings on the page.
enum Offset
{
    Cylinders = 0,
    TriggerType = 1,
    MissingType = 2,
    SpecialType = 3,
    TdcDelay = 4,
    Teeth = 5,
    FirstTooth = 6,
    AnotherTooth = 7,
    ToothWidth = 8,
    AlternateCyl = 9,
    IgnChMax = 10,
    SecondaryBits = 11,
    AudiDivider = 12,
    RefTable = 16
};
/// TDC is stored in half degrees, the tooth width in fortieths of a degree.
constexpr double TdcScale = 0.5;
constexpr double WidthScale = 0.025;

inline wxArrayString names(std::initializer_list<const char*> list)
{
    wxArrayString out;
    for (const char* name : list)
        out.Add(name);
    return out;
}

/// Adds the settings to `symbols` (all of them unless `without` names one to leave out).
inline void addSymbols(Symbols& symbols, const wxString& without = wxString())
{
    auto byte = [&](const wxString& name, int offset, double scale = 1.0) -> Symbol* {
        if (without == name)
            return nullptr;
        Symbol& s = symbols.scalar(name, Page, offset);
        s.setFormat(scale, 0, 0, 255 * scale, 0);
        return &s;
    };
    auto bits = [&](const char* name, int offset, wxArrayString choices) {
        if (without == name)
            return;
        Symbol& s = symbols.bits(name, Page, offset, 0, 7);
        s.m_bitFields = choices;
    };
    byte("nCylinders", Cylinders);
    bits("primary_trig1", TriggerType, names({"Missing tooth", "Coil type"}));
    bits("primary_trig_miss", MissingType, names({"Two missing", "One missing"}));
    bits("primary_trigger_sel", SpecialType,
         names({"Normal", "INVALID", "Divide by 3", "INVALID", "INVALID", "INVALID", "Divide by N"}));
    byte("ign_tdcdelay", TdcDelay, TdcScale);
    byte("tooth_wheel", Teeth);
    byte("trigger_tooth", FirstTooth);
    byte("another_trigger_tooth", AnotherTooth);
    byte("tooth_wheel_twidth", ToothWidth, WidthScale);
    byte("alternateCyl", AlternateCyl);
    byte("ignchmax", IgnChMax);
    bits("secondary_trig_bits", SecondaryBits, names({"Off", "Cam sync", "Off", "Crank home"}));
    byte("toothrel_missing", AudiDivider);
    for (int j = 0; j < 8; ++j)
        byte(wxString::Format("h1%d", j), RefTable + j);
}

/// One page layout, both copies of the configuration and a manager over them whose page reads and
/// writes go to a recording sink.
class Config
{
public:
    explicit Config(const wxString& without = wxString())
    {
        m_layout.addPage(Page, "r", "w", "VEZA_GET_CONFIG_1", 0);
        addSymbols(symbols, without);
        edited = std::make_unique<STDataModelSerial>(symbols.table, &m_layout);
        device = std::make_unique<STDataModelSerial>(symbols.table, &m_layout);
        io = std::make_unique<STDataIOSIPR>(&sink, nullptr);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        mgr.setInput(io.get());
    }
    /// A raw byte in both copies.
    void set(int offset, int value)
    {
        edited->getRawBuffer(Page)[offset] = static_cast<unsigned char>(value);
        device->getRawBuffer(Page)[offset] = static_cast<unsigned char>(value);
    }
    int edit(int offset) const { return edited->getRawBuffer(Page)[offset]; }
    /// A wheel: cylinders, type (0 missing tooth), missing type (1 one missing), teeth, first tooth.
    void wheel(int cylinders, int type, int missing, int teeth, int first, double tdc = 60.0)
    {
        set(Cylinders, cylinders - 1);
        set(TriggerType, type);
        set(MissingType, missing);
        set(SpecialType, 0);
        set(Teeth, teeth);
        set(FirstTooth, first);
        set(TdcDelay, static_cast<int>(tdc / TdcScale));
    }

    Symbols symbols;
    RecordingSink sink;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    std::unique_ptr<STDataIOSIPR> io;
    STDataMgrFacade mgr;

private:
    VEZADescriptor m_layout;
};

} // namespace TriggerFixture
