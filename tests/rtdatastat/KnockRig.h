// A knock table of 4 rows and 8 columns with its axes and four knock-gain symbols, over two real
// configuration managers: the log's configuration and the one being tuned.
#pragma once
#include "comm/packets/VEZADescriptor.h"
#include "data/CylinderOrders.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/EditorDescs.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <memory>

namespace knocktest {

constexpr int ROWS = 4;
constexpr int COLS = 8;
/// Current gain index of every entry: 1.0.
constexpr int GAIN_ONE = 3;

struct Config
{
    Config(Symbols& symbols, VEZADescriptor& layout)
        : edited(symbols.table, &layout), device(symbols.table, &layout), io(&sink, nullptr)
    {
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
    }
    ~Config() { mgr.UnregisterAll(false); }
    /// Writes the raw byte into both copies, as a configuration read from the ECU.
    void raw(int offset, unsigned char value)
    {
        edited.getRawBuffer(1)[offset] = value;
        device.getRawBuffer(1)[offset] = value;
    }
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
};

struct KnockRig
{
    /// With `realtimeChannels` rpm, map, the knock values and the reference noise are channels of the
    /// realtime record (as a log's records carry them) instead of plain names.
    explicit KnockRig(bool realtimeChannels = false)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        table = &define(symbols.array("knockTable", 1, 0, COLS, ROWS), 4, 0, 1020);
        define(symbols.array("knockRpm", 1, 32, COLS, 1), 100, 0, 25500);
        define(symbols.array("knockMap", 1, 40, ROWS, 1), 1, 0, 255);
        if (realtimeChannels)
        {
            channel("rpm", 0, 2);
            channel("map", 2, 1);
            for (int n = 0; n < 4; ++n)
                channel(wxString::Format("knockval%d", n), 3 + 2 * n, 2);
            channel("knock_ref_noise", 11, 2);
        }
        else
        {
            define(symbols.scalar("rpm", 9, 0), 1, 0, 255);
            define(symbols.scalar("map", 9, 1), 1, 0, 255);
        }
        wxArrayString steps;
        for (const char* s : {"2.0", "1.6", "1.231", "1.0", "0.85", "0.7", "0.111"})
            steps.Add(s);
        for (int n = 0; n < 4; ++n)
        {
            Symbol& gain = symbols.bits(wxString::Format("knock_gain%d", n), 1, 50 + n, 0, 3);
            gain.m_bitFields = steps;
            gains[n] = &define(gain, 1, 0, 255);
        }
        log = std::make_unique<Config>(symbols, layout);
        tune = std::make_unique<Config>(symbols, layout);
        for (Config* c : {log.get(), tune.get()})
        {
            for (int j = 0; j < COLS; ++j)
                c->raw(32 + j, static_cast<unsigned char>(10 * (j + 1))); // 1000 .. 8000 rpm
            for (int i = 0; i < ROWS; ++i)
                c->raw(40 + i, static_cast<unsigned char>(20 * (i + 1))); // 20 .. 80 kPa
            for (int k = 0; k < ROWS * COLS; ++k)
                c->raw(k, 25); // 100 in physical units
            for (int n = 0; n < 4; ++n)
                c->raw(50 + n, GAIN_ONE);
        }
        desc.name = "knockTblMAP";
        desc.xSTSymbol = "knockRpm";
        desc.ySTSymbol = "knockMap";
        desc.zSTSymbol = "knockTable";
        desc.xRTSymbol = "rpm";
        desc.yRTSymbol = "map";
        CylinderOrders::update(4, 4, 0, 0, false);
    }

    Symbol& define(Symbol& s, double scale, double lo, double hi)
    {
        s.setFormat(scale, 0, lo, hi, 0);
        registry.addSymbol(new Symbol(s));
        return s;
    }

    void channel(const wxString& name, int offset, int size)
    {
        auto* s = new Symbol;
        s->setBasic(name, "", false, 0, offset);
        s->setType(false, size, false);
        s->setFormat(1, 0, 0, 0, 0);
        s->m_source = 1;
        registry.addSymbol(s);
    }

    /// One record per cell by the knock recipe: 100 rpm and 10 kPa below the cell's axis points, knockvalN
    /// = 100 N + 100 in the two top rows and columns 1 to 6, the noise 600, 610, ... from the top row.
    static std::vector<DoubleHash> recipe(bool withNoise = true)
    {
        std::vector<DoubleHash> records;
        for (int i = 0; i < ROWS; ++i)
            for (int j = 0; j < COLS; ++j)
            {
                DoubleHash r;
                r["rpm"] = 1000.0 * (j + 1) - 100;
                r["map"] = 20.0 * (i + 1) - 10;
                const bool hot = i >= ROWS - 2 && j >= 1 && j <= 6;
                for (int n = 0; n < 4; ++n)
                    r[wxString::Format("knockval%d", n)] = hot ? 100.0 * n + 100 : 0;
                if (withNoise)
                {
                    r["knock_ref_noise"] = 600.0 + 10 * (ROWS - 1 - i);
                    r["proposed_knock_noise"] = r["knock_ref_noise"];
                }
                records.push_back(r);
            }
        return records;
    }

    CylinderOrders::Scope orders;
    VEZADescriptor layout;
    Symbols symbols;
    SymbolMgr registry;
    Symbol* table;
    Symbol* gains[4];
    std::unique_ptr<Config> log;
    std::unique_ptr<Config> tune;
    QuorTableDesc desc;
};

} // namespace knocktest
