// Feeds arbitrary ECU answers to the writes of the configuration-data manager, as they arrive over the
// trigger-frame link (STDataMgrFacade::confirmWrite): answers to bytes sent, to bytes never sent, with
// another value, twice, late, after the link went and came back, between edits, burns and read-back times.
//
// Input: a list of steps, each one byte (bits 0-2 the step) and the bytes it takes:
//   0  edit and write an element: element, value (the element's bytes are sent)
//   1  an answer as the ECU gives it: page, offset (two bytes), value
//   2  the right answer to one byte of a write sent: which write, which byte
//   3  the read-back time passes (unanswered writes read their pages back)
//   4  the link goes, then comes back
//   5  a burn
//   6  the right answers to every byte of the last write sent
//   7  the user takes the ECU's values back (the edited copy refreshed)
//
// What must hold: an answer never changes the user's copy nor the ECU's; a write whose every byte was
// answered with the byte sent, and which is the element's last, is no longer waiting to be confirmed.
#include "comm/packets/VEZADescriptor.h"
#include "data/QuorCommand.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "fuzz/FuzzFiles.h"

#include <wx/utils.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
class Sink : public CommandRequestBase
{
public:
    void request(std::unique_ptr<QuorCommand> command) override
    {
        if (auto* write = dynamic_cast<WritePageCommand*>(command.get()))
            writes.push_back(*write);
    }
    std::vector<WritePageCommand> writes;
};

struct Element
{
    Symbol* symbol;
    unsigned row;
    unsigned col;
};

class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    unsigned next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool sameCopy(STDataModelSerial& a, const std::vector<unsigned char>& b)
{
    return std::memcmp(a.getRawBuffer(1), b.data(), b.size()) == 0;
}

std::vector<unsigned char> copyOf(STDataModelSerial& model)
{
    return std::vector<unsigned char>(model.getRawBuffer(1),
                                      model.getRawBuffer(1) + STDataModelSerial::PAGE_SIZE);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Page 1 of the ECU: a table of bytes, a two-byte scalar and a four-byte one, written byte by byte.
    VEZADescriptor layout;
    layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
    Symbol table, word, quad;
    table.setName("t");
    table.setBasic("t", "", true, 1, 0);
    table.setArray(true, 2, 4, 2);
    word.setName("w");
    word.setBasic("w", "", true, 1, 20);
    word.setType(false, 2, false);
    quad.setName("q");
    quad.setBasic("q", "", true, 1, 24);
    quad.setType(false, 4, false);
    SymbolTable symbols;
    symbols["t"] = &table;
    symbols["w"] = &word;
    symbols["q"] = &quad;
    const Element elements[] = {{&table, 0, 0}, {&table, 1, 3}, {&table, 0, 1}, {&word, 0, 0}, {&quad, 0, 0}};

    STDataModelSerial edited(symbols, &layout);
    STDataModelSerial device(symbols, &layout);
    Sink sink;
    STDataIOSIPR io(&sink, nullptr);
    STDataMgrFacade mgr;
    mgr.setModel(&edited);
    mgr.setDeviceModel(&device);
    mgr.setInput(&io);
    mgr.setLinkState(true, true);

    Bytes in(data, size);
    struct Sent
    {
        const Element* element;
        std::vector<WritePageCommand> bytes;
    };
    std::vector<Sent> sent;
    wxLongLong now = wxGetLocalTimeMillis();
    for (int steps = 0; in.more() && steps < 256; ++steps)
    {
        const unsigned step = in.next() & 7;
        if (step == 0)
        {
            const Element& element = elements[in.next() % std::size(elements)];
            const unsigned value = in.next() | (in.next() << 8);
            const size_t before = sink.writes.size();
            mgr.setRawModelData(*element.symbol, element.row, element.col, value);
            mgr.requestWrite(*element.symbol, element.row, element.col);
            if (sink.writes.size() > before)
                sent.push_back({&element, std::vector<WritePageCommand>(sink.writes.begin() + long(before),
                                                                        sink.writes.end())});
            continue;
        }
        const std::vector<unsigned char> user = copyOf(edited);
        const std::vector<unsigned char> ecu = copyOf(device);
        bool answer = false;
        if (step == 1)
        {
            const int page = static_cast<int>(in.next() % 4);
            const int offset = static_cast<int>(in.next() | (in.next() << 8)) - 256;
            mgr.confirmWrite(page, offset, static_cast<unsigned char>(in.next()));
            answer = true;
        }
        else if (step == 2 && !sent.empty())
        {
            const Sent& write = sent[in.next() % sent.size()];
            const WritePageCommand& byte = write.bytes[in.next() % write.bytes.size()];
            mgr.confirmWrite(int(byte.page), int(byte.offset), byte.value);
            answer = true;
        }
        else if (step == 3)
        {
            now += 2 * STDataMgrFacade::WRITE_CONFIRM_TIMEOUT_MS;
            mgr.checkTimeouts(now);
        }
        else if (step == 4)
        {
            mgr.setLinkState(false, false);
            mgr.setLinkState(true, true);
            sent.clear();
        }
        else if (step == 5)
            mgr.requestBurn();
        else if (step == 6 && !sent.empty())
        {
            const Sent& last = sent.back();
            for (const WritePageCommand& byte : last.bytes)
                mgr.confirmWrite(int(byte.page), int(byte.offset), byte.value);
            const auto waiting = mgr.getUnconfirmedWrites().find(last.element->symbol->getName());
            const unsigned index =
                last.element->row * unsigned(std::max(last.element->symbol->m_shape[0], 1)) +
                last.element->col;
            if (waiting != mgr.getUnconfirmedWrites().end() && waiting->second.count(int(index)) != 0)
                abort();
            answer = true;
        }
        else if (step == 7)
            mgr.refreshViewerModel();
        if (answer && (!sameCopy(edited, user) || !sameCopy(device, ecu)))
            abort();
    }
    fuzzfiles::deliverEvents();
    return 0;
}
