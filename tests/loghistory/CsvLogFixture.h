// Logs of a small two-channel firmware ("1.2.23") made by the log generator, and the description the
// converter looks up for them: six columns, among them a missing symbol, the record time and index.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "data/QuorLogGenerator.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/LogCsvConverter.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <vector>

class CsvLogFixture
{
public:
    CsvLogFixture() : image(configSymbols, &layout)
    {
        channel("rpm", 0, 2, false, 1);
        channel("clt", 2, 1, true, 0.5);
        layout.addPage(1, "r1", "w1", "VEZA_GET_CONFIG_1", 0);
        layout.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 40, "cfg");
        info.setFirmwareVersion("1.2.23");
        info.setSerialNumber("v1_2");
        column("rpm", "RPM", "int", "%d");
        column("clt", "CLT", "float", "%.1f");
        column("clt", "CLT int", "int", "%d");
        column("time", "Time", "float", "%.3f");
        column("rtidx", "Idx", "int", "%d");
        column("none", "None", "float", "%.1f");
    }
    ~CsvLogFixture()
    {
        registry.m_graph.clear();
        registry.clear();
    }
    void channel(const wxString& name, int offset, int size, bool isSigned, double scale)
    {
        auto* s = new Symbol;
        s->setBasic(name, "", false, 0, offset);
        s->setType(isSigned, size, false);
        s->setFormat(scale, 0, 0, 0, 0);
        s->m_source = 1;
        registry.addSymbol(s);
    }
    void column(const char* name, const char* label, const char* type, const char* format)
    {
        owned.push_back(std::make_unique<DataLogEntry>(name, label, type, format));
        entries.Add(owned.back().get());
    }
    wxString generate(const wxString& name)
    {
        wxVariantHash p;
        p["fileName"] = dir.file(name);
        p["logLengthInSec"] = 2L;
        p["packetPerSecond"] = 32L;
        StringHash expressions;
        expressions["rpm"] = "time * 2";
        expressions["clt"] = "20 - time / 50";
        QuorLogGenerator generator(&registry, &info, &image, &layout);
        return generator.createQuorLog(p, expressions);
    }
    LogCsvConverter::DescriptionLookup lookup()
    {
        return [this](const FirmwareInfo& fw, CsvDescription& out) {
            if (fw.getFirmwareVersionText() != "1.2.23")
                return false;
            out.symbols = &registry;
            out.entries = &entries;
            return true;
        };
    }

    TempDir dir;
    SymbolMgr registry;
    SymbolTable configSymbols;
    VEZADescriptor layout;
    STDataModelSerial image;
    FirmwareInfo info;
    std::vector<std::unique_ptr<DataLogEntry>> owned;
    DataLogEntryArray entries;
};
