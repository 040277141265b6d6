// A small ECU description, a log written by the real generator and writer, and a history over the
// real realtime and configuration managers: the peers every log-history test works with.
#pragma once
#include "loghistory/LogHistoryMgr.h"

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAFileLogger.h"
#include "common/wxVariantHash.h"
#include "data/QuorLogGenerator.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/STDataModelWriter.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace lhtest {

/// Keeps every value set it is shown and asks for a fixed list of names.
class Viewer : public RTDataViewerBase
{
public:
    explicit Viewer(std::vector<wxString> names) : m_names(std::move(names)) {}
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override { seen.push_back(*values); }
    void require() override
    {
        for (const wxString& n : m_names)
            m_mgr->registerSymbol(n);
    }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    std::vector<DoubleHash> seen;

private:
    std::vector<wxString> m_names;
};

/// Records what a history tells its observers.
class Recorder : public ObserverBase
{
public:
    void notify(int progress) override { progress_.push_back(progress); }
    void notify(int current, int total) override { positions.emplace_back(current, total); }
    void notify(const wxString& message) override { texts.push_back(message); }
    void notify(int code, void*) override { codes.push_back(code); }
    std::vector<int> progress_;
    std::vector<std::pair<int, int>> positions;
    std::vector<wxString> texts;
    std::vector<int> codes;
};

class LogWorld
{
public:
    LogWorld() : image(configSymbols, &layout)
    {
        channel("rpm", 0, 2, false, 1);
        channel("map", 2, 1, false, 1);
        channel("throttle", 3, 1, false, 1);
        channel("clt", 4, 1, true, 0.5);
        channel("big", 5, 2, false, 1000);
        layout.addPage(1, "r1", "w1", "VEZA_GET_CONFIG_1", 0);
        layout.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 40, "cfg");
        for (int i = 0; i < 40; ++i)
            image.setRawData(static_cast<unsigned char>(i * 3), 1, i, ECU);
        info.setFirmwareVersion("1.2.23");
        info.setSerialNumber("A1.2_B123456");
        info.setCompilationTime("Jan 1 2026");
        info.setSignature("Quor k7 sig");
        st.setModel(&image);
        st.setDeviceModel(&image);
        input = std::make_unique<RTDataInputVEZA>(&registry, nullptr);
        rt.SetInput(input.get());
    }
    ~LogWorld()
    {
        rt.UnregisterAll();
        rt.SetInput(nullptr);
        st.setModel(nullptr);
        st.setDeviceModel(nullptr);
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

    /// A log of `seconds` x `perSecond` records; channels follow expressions of "time" (ms).
    wxString generate(const wxString& name, long seconds, long perSecond, const StringHash& expressions)
    {
        wxVariantHash p;
        const wxString file = dir.file(name);
        p["fileName"] = file;
        p["logLengthInSec"] = seconds;
        p["packetPerSecond"] = perSecond;
        QuorLogGenerator generator(&registry, &info, &image, &layout);
        return generator.createQuorLog(p, expressions);
    }

    /// rpm = time / 10, map = 40, throttle = time / 100 (ms), 4 s at 25 records per second.
    wxString rampLog(const wxString& name = "ramp.quorlog", long seconds = 4, long perSecond = 25)
    {
        StringHash e;
        e["rpm"] = "time / 10";
        e["map"] = "40";
        e["throttle"] = "time / 100";
        e["clt"] = "20";
        return generate(name, seconds, perSecond, e);
    }

    /// A log whose realtime records carry the chosen channel values, one map per record (a channel not
    /// named keeps its value from the record before), with the configuration pages first, written by the
    /// real block-log writer; empty when writing failed.
    wxString recordsLog(const wxString& name, const std::vector<std::map<wxString, double>>& records)
    {
        const wxString file = dir.file(name);
        VEZAFileLogger logger;
        logger.setFile(file);
        logger.setHeader(RawLogHelper::getQuorlogHeader(info, 2, false));
        logger.enableLog(true);
        bool written = STDataModelWriter::logPages(&image, &logger, &layout);
        for (const auto& values : records)
            written = written && logger.process(record(values));
        logger.enableLog(false);
        return written && !logger.hasError() ? file : wxString();
    }

    /// One live realtime packet with the given channel values.
    VEZAPacket record(const std::map<wxString, double>& values)
    {
        if (!packets)
            packets = std::make_unique<VezaPacketGenerator>(&registry);
        for (const auto& entry : values)
            packets->setScalarValue(registry.getSymbol(entry.first), entry.second);
        return packets->createVezaPacket();
    }

    /// The frames of a block log after its header, in file order; the header into `header` when given.
    static std::vector<std::vector<unsigned char>> framesOf(const wxString& path,
                                                            StringHash* header = nullptr)
    {
        QuorLogReader reader;
        reader.SetInputFile(path);
        std::vector<std::vector<unsigned char>> frames;
        if (reader.ParseHeader() != QuorLogReader::HEADER_OK)
            return frames;
        if (header)
            *header = reader.getHeader();
        VEZAPacket p;
        while (reader.getNext(p) == QuorLogReader::NEXT_OK)
            frames.emplace_back(p.frame(), p.frame() + p.frameSize());
        return frames;
    }

    /// Feeds the session's record `i` to a history: its time packet (10 ms a record) and the record, its
    /// number as rpm.
    void feedTimedRecord(LogHistoryMgr& history, int i)
    {
        const unsigned ms = 10u * static_cast<unsigned>(i);
        const unsigned char time[4] = {static_cast<unsigned char>(ms >> 24),
                                       static_cast<unsigned char>(ms >> 16),
                                       static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)};
        history.process(VEZAPacket(0, VezaTypesHelper::VEZA_RT_TIME, 4, time, 0), -1);
        history.process(record({{"rpm", double(i)}}), -1);
    }

    /// Opens a saved log over this world's managers and expects its realtime records to be the session's
    /// from record `first` on, in order, up to the `fed` fed in all (the tests' records carry their number as
    /// rpm).
    void expectRecordsFrom(const wxString& path, int fed, unsigned long first)
    {
        LogHistoryMgr opened(&rt, &st, &registry);
        ASSERT_TRUE(opened.loadHistoryFromLog(path));
        ASSERT_EQ(opened.getHistoryCount(LOG_CLASS_REALTIME), fed - first);
        IntArray all;
        for (int r = 0; r < fed - static_cast<int>(first); ++r)
            all.push_back(r);
        DoubleHashArray values;
        opened.getHistory(all, values, false);
        ASSERT_EQ(values.size(), all.size());
        for (size_t r = 0; r < values.size(); ++r)
        {
            std::unique_ptr<DoubleHash> set(values[r]);
            EXPECT_EQ((*set)["rpm"], static_cast<double>(first + r)) << r;
        }
    }

    /// Registers a viewer of the names with the realtime manager, so that queries compute them.
    Viewer& watch(std::vector<wxString> names)
    {
        viewers.push_back(std::make_unique<Viewer>(std::move(names)));
        Viewer& v = *viewers.back();
        v.m_mgr = &rt;
        rt.RegisterViewer(&v);
        rt.getRequiredSymbols();
        return v;
    }

    TempDir dir;
    SymbolMgr registry;
    SymbolTable configSymbols;
    VEZADescriptor layout;
    STDataModelSerial image;
    FirmwareInfo info;
    RTDataMgrFacade rt{&registry};
    STDataMgrFacade st;
    std::unique_ptr<RTDataInputVEZA> input;
    std::vector<std::unique_ptr<Viewer>> viewers;
    std::unique_ptr<VezaPacketGenerator> packets;
};

} // namespace lhtest
