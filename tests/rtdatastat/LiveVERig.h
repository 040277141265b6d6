// A VE table with its rpm and load axes on a real configuration manager linked to a recording ECU
// sink, its description, and a realtime manager whose input replays value records one refresh each.
#pragma once
#include "comm/packets/VEZADescriptor.h"
#include "data/QuorCommand.h"
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/EditorDescs.h"
#include "rtdatastat/LiveVEModel.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <functional>
#include <vector>

namespace livetest {

/// Hands the realtime manager one record per refresh: the names the table holds (those its viewers
/// required) are filled from the record, 0 for a name the record lacks.
class RecordInput : public RTDataInputBase
{
public:
    void refreshDependency() override {}
    int updateViewerModel() override
    {
        for (auto& entry : *m_values)
        {
            auto it = record.find(entry.first);
            entry.second = it == record.end() ? 0.0 : it->second;
        }
        return 0;
    }
    int updateInputModel() override { return 0; }
    double getValue(const wxString& name) override { return record[name]; }
    bool isExist(const wxString&) override { return true; }
    bool isValid() override { return true; }
    RTDataInputType getType() override { return 99; }
    void reset() override {}
    DoubleHash record;
};

struct LiveVERig
{
    /// ECU-order axes (ascending) and the VE value of ECU row r, column c.
    LiveVERig(const std::vector<int>& rpmAxis, const std::vector<int>& loadAxis,
              const std::function<int(int, int)>& ve)
        : rows(int(loadAxis.size())), cols(int(rpmAxis.size())), edited(symbols.table, &layout),
          device(symbols.table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        const int cells = rows * cols;
        veTable = &define(symbols.array("veTable", 1, 0, cols, rows), 1, 0, 255);
        define(symbols.array("rpmBins", 1, cells, cols, 1), 100, 0, 25500);
        define(symbols.array("mapBins", 1, cells + cols, rows, 1), 1, 0, 255);
        define(symbols.scalar("rpm", 9, 0), 1, 0, 9000);
        define(symbols.scalar("map", 9, 1), 1, 0, 255);
        // The tests' plain expression reads the sample value as "ve".
        define(symbols.scalar("ve", 9, 2), 1, 0, 255);
        for (STDataModelSerial* copy : {&edited, &device})
        {
            unsigned char* page = copy->getRawBuffer(1);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    page[r * cols + c] = static_cast<unsigned char>(ve(r, c));
            for (int c = 0; c < cols; ++c)
                page[cells + c] = static_cast<unsigned char>(rpmAxis[size_t(c)] / 100);
            for (int r = 0; r < rows; ++r)
                page[cells + cols + r] = static_cast<unsigned char>(loadAxis[size_t(r)]);
        }
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        desc.name = "veTableTbl";
        desc.xSTSymbol = "rpmBins";
        desc.ySTSymbol = "mapBins";
        desc.zSTSymbol = "veTable";
        desc.xRTSymbol = "rpm";
        desc.yRTSymbol = "map";
        rt.registerInput(&input);
        rt.selectInput(input.getType());
    }
    ~LiveVERig()
    {
        rt.UnRegisterViewer(&model);
        mgr.UnregisterAll(false);
    }

    Symbol& define(Symbol& s, double scale, double lo, double hi)
    {
        s.setFormat(scale, 0, lo, hi, 0);
        registry.addSymbol(new Symbol(s));
        return s;
    }
    /// Prepares the model on this table and registers it as the analyzer window does.
    bool prepare()
    {
        if (!model.prepare(&registry, &mgr, &desc))
            return false;
        model.m_mgr = &rt;
        rt.RegisterViewer(&model);
        mgr.RegisterViewer(&model);
        return true;
    }
    /// One realtime refresh of the record.
    void sample(const DoubleHash& record)
    {
        input.record = record;
        rt.updateViewers();
    }
    void sample(int rpm, int load, double value)
    {
        DoubleHash r;
        r["rpm"] = rpm;
        r["map"] = load;
        r["ve"] = value;
        sample(r);
    }
    /// Edited VE at window row r (row 0 the highest load).
    double editedVE(int r, int c)
    {
        return mgr.getDataFromViewerModel(*veTable, unsigned(rows - 1 - r), unsigned(c));
    }
    std::vector<const WritePageCommand*> writes() { return sink.all<WritePageCommand>(); }

    int rows, cols;
    VEZADescriptor layout;
    Symbols symbols;
    SymbolMgr registry;
    Symbol* veTable;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    QuorTableDesc desc;
    RecordInput input;
    RTDataMgrFacade rt{&registry};
    LiveVEModel model;
};

/// Records what the model tells its window.
struct RecordingView : LiveVEViewIF
{
    void setMessage(const wxString& text, uint32_t colour) override
    {
        message = text;
        messages.push_back(text);
        this->colour = colour;
    }
    void setStat(const wxString& key, const wxString& text) override { stats[key] = text; }
    wxString message;
    uint32_t colour = 0;
    std::vector<wxString> messages;
    StringHash stats;
};

} // namespace livetest
