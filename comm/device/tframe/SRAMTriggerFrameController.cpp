/*
 * Carries out reads and writes of the ECU's SRAM, one client on the link at a time, with
 * m_operation naming the work in hand. A public call stores its parameters, and startOperation
 * then either builds the client at once or first asks for trigger-frame mode, whose arrival leads
 * through modeSelected to createAndRunClient. Each client reports back by event: a read block is
 * copied into m_sram and the next table entry follows, while a finished scattered run is followed
 * by the next run. OP_NONE marks the end, whether by success, refusal or failure.
 */
#include "comm/device/tframe/SRAMTriggerFrameController.h"

#include "comm/device/ModeSelectors.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "comm/device/tframe/EepromCfgHelper.h"
#include "comm/device/tframe/TriggerFrameReaderClient.h"
#include "comm/packets/TriggerFrame.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/wxVariantHash.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/thread.h>

#include <cstring>

namespace {
// The text goes in as an argument, not as the format, so a percent sign in a name is printed as it
// stands.
void logIn(unsigned attrib, const wxString& text)
{
    Logger::setTextAttrib(attrib);
    Logger::logf(LOG_MESSAGE, "%s", text);
}

void logRed(const wxString& text)
{
    logIn(Logger::attribFromRgb(255, 0, 0), text);
}

void logBlue(const wxString& text)
{
    logIn(Logger::attribFromRgb(0, 0, 255), text);
}
} // namespace

SRAMTriggerFrameController::SRAMTriggerFrameController(QuorDeviceController* device, SymbolMgr* symbols,
                                                       wxEvtHandler* handler)
    : m_device(device), m_symbols(symbols),
      m_link(device, device ? device->unitGivenNow("The SRAM read") : OperationUnit::linksOwn())
{
    Bind(wxEVT_TRIGGERFRAMEREADER, &SRAMTriggerFrameController::onTriggerFrameReaderEvent, this);
    Bind(wxEVT_TRIGGERFRAMEWRITER, &SRAMTriggerFrameController::onTriggerFrameWriterEvent, this);
}

SRAMTriggerFrameController::~SRAMTriggerFrameController()
{
    m_link.end();
}

// The tables are copied, but the result map is kept as a pointer and filled from later events, so
// it must outlive the operation. Null is allowed: the bytes then go to the SRAM image alone.
void SRAMTriggerFrameController::readSRAM(const AddressTable& addresses, const LayoutTable& layouts,
                                          ResultMap* result)
{
    m_addresses = addresses;
    m_layouts = layouts;
    m_result = result;
    m_operation = OP_READ_ALL;
    m_cursor = 0;
    startOperation();
}

void SRAMTriggerFrameController::readSRAM(const AddressTable& addresses, const LayoutTable& layouts,
                                          STDataModelBase* model)
{
    m_model = model;
    // The cast picks the ResultMap overload; a bare nullptr would fit both overloads and not
    // compile.
    readSRAM(addresses, layouts, static_cast<ResultMap*>(nullptr));
}

void SRAMTriggerFrameController::readStruct(const AddressTable& addresses, const LayoutTable& layouts,
                                            const wxString& name, ResultMap* result)
{
    // An unknown name returns before any member changes, so an operation under way keeps its
    // tables.
    if (!addresses.contains(name))
        return;
    m_addresses = addresses;
    m_layouts = layouts;
    m_result = result;
    m_structName = name;
    m_operation = OP_READ_ONE;
    startOperation();
}

void SRAMTriggerFrameController::writeSymbol(const wxString& name,
                                             std::shared_ptr<const std::vector<unsigned char>> data,
                                             unsigned int length, unsigned int start, int count)
{
    m_savedMode = currentMode();
    m_symbolName = name;
    m_symbolData = std::move(data);
    m_dataLength = length;
    m_start = start;
    if (start >= length)
        return;
    // The bytes handed over must hold the length claimed for them, or the copy would read past them.
    if (!m_symbolData || m_symbolData->size() < length)
    {
        logRed(wxString::Format("%s: %u bytes given for a length of %u", name,
                                unsigned(m_symbolData ? m_symbolData->size() : 0), length));
        return;
    }
    // A negative count turns into a huge unsigned value and so means "up to the end", as 0 does.
    // With length 10 and start 4, the counts 0, -1 and 50 all give 6, while 3 stays 3. The
    // subtraction cannot wrap, as start is below length here.
    const unsigned wanted = unsigned(count);
    // Compared without adding, so that a huge count cannot wrap around below the length.
    m_count = wanted == 0 || wanted >= length - start ? length - start : wanted;
    m_operation = OP_WRITE_SYMBOL;
    startOperation();
}

void SRAMTriggerFrameController::writeAddresses(std::shared_ptr<const ByteMap> bytes)
{
    m_savedMode = currentMode();
    // Addresses travel in 16 bits: a larger one would land on another byte of SRAM.
    if (!bytes || bytes->empty() || bytes->rbegin()->first > 0xFFFF)
    {
        logRed("No bytes to write, or an address beyond 0xFFFF");
        return;
    }
    // The shared pointer must be kept as long as m_nextRun is in use, since the iterator points
    // into this very map. The map is ordered by address, which is why checking its last key above
    // covers every address.
    m_scattered = std::move(bytes);
    m_nextRun = m_scattered->begin();
    m_operation = OP_WRITE_ADDRESSES;
    startOperation();
}

void SRAMTriggerFrameController::switchECUModeBack()
{
    // Set before the switch is requested: its end arrives through the same callback as the switch
    // that starts an operation, and this flag alone tells modeSelected which of the two it was.
    m_switchingBack = true;
    selectMode(ECUInfo::MODE_TRIGGER_FRAME, m_savedMode);
}

void SRAMTriggerFrameController::OnDeviceModeSelected(ECUInfo::EcuMode)
{
    // Told on the link's worker at the mode switch's end: the restart of the device controller's detection
    // and the reads of the description's symbols belong to the window thread.
    if (!wxThread::IsMain())
    {
        CallAfter(&SRAMTriggerFrameController::modeSelected);
        return;
    }
    modeSelected();
}

void SRAMTriggerFrameController::modeSelected()
{
    if (m_switchingBack)
    {
        // Once back, later requests must run their clients again.
        m_switchingBack = false;
        restartDetection();
        return;
    }
    createAndRunClient();
}

void SRAMTriggerFrameController::OnTimeout()
{
    if (!wxThread::IsMain())
    {
        CallAfter(&SRAMTriggerFrameController::modeTimedOut);
        return;
    }
    modeTimedOut();
}

void SRAMTriggerFrameController::modeTimedOut()
{
    // Logged before the reset, because the message prints the operation's number, for example 3
    // for a symbol write.
    logRed(
        wxString::Format("SRAM operation %d abandoned: the ECU did not reach the mode in time", m_operation));
    m_operation = OP_NONE;
}

// The mode found here is the one switchECUModeBack later returns to. When the switch is needed,
// nothing is read or written until modeSelected runs, so the parameters must already be stored in
// the members.
void SRAMTriggerFrameController::startOperation()
{
    m_savedMode = currentMode();
    if (m_savedMode == ECUInfo::MODE_TRIGGER_FRAME)
        createAndRunClient();
    else
        selectMode(m_savedMode, ECUInfo::MODE_TRIGGER_FRAME);
}

CommunicationControllerClient* SRAMTriggerFrameController::readerFor(const wxString& name, bool logIt)
{
    const auto address = m_addresses.values().find(name);
    const auto layout = m_layouts.values().find(name);
    // Address 0 is valid, so -1 stands for a name missing from the table; a missing layout counts
    // as size 0. Either one yields no client, and createAndRunClient then ends the operation.
    const int start = address == m_addresses.values().end() ? -1 : address->second;
    const long long size = layout == m_layouts.values().end() ? 0 : layout->second.size();
    if (logIt)
        logRed(name + wxString::Format(" %d, %d", start, int(size)));
    if (start < 0 || size <= 0)
        return nullptr;
    return new TriggerFrameReaderClient(unsigned(start), TriggerFrameEx::SRAM_READ_REQUEST, this, int(size));
}

// Takes the next stretch of neighbouring addresses and moves m_nextRun past it. Addresses 0x10,
// 0x11, 0x12 and 0x20 give a block of 3 bytes at 0x10, then 1 byte at 0x20, then null.
CommunicationControllerClient* SRAMTriggerFrameController::nextScatteredRun()
{
    if (!m_scattered || m_nextRun == m_scattered->end())
        return nullptr;
    // The writer takes one block at an address: consecutive addresses go out together.
    auto data = std::make_shared<std::vector<unsigned char>>();
    const unsigned first = m_nextRun->first;
    while (m_nextRun != m_scattered->end() && m_nextRun->first == first + data->size())
    {
        data->push_back(m_nextRun->second);
        ++m_nextRun;
    }
    // Read before the call, because arguments may be evaluated in any order and the pointer may
    // already have been moved away.
    const unsigned size = unsigned(data->size());
    return new TriggerFrameWriterClient(std::move(data), size, uint16_t(first),
                                        TriggerFrameEx::SRAM_WRITE_REQUEST, this);
}

// Builds the client for the current operation's next step. It is entered again after each block of
// a full read, so it must depend only on the members, with m_cursor telling how far the read has
// come.
void SRAMTriggerFrameController::createAndRunClient()
{
    CommunicationControllerClient* client = nullptr;
    switch (m_operation)
    {
    case OP_READ_ALL:
        if (m_cursor < m_addresses.keys().size())
            client = readerFor(m_addresses.keys()[m_cursor], true);
        break;
    case OP_READ_ONE:
        client = readerFor(m_structName, false);
        break;
    case OP_WRITE_SYMBOL: {
        Symbol* symbol = m_symbols ? m_symbols->getSymbol(m_symbolName) : nullptr;
        if (!symbol)
        {
            logRed("Unknown symbol " + m_symbolName);
            break;
        }
        // An array's size is the product of its two dimensions, so a 4 by 8 array must have been
        // handed over as 32 bytes. The caller's length has to match exactly, or its data belongs
        // to another layout of the symbol.
        const unsigned length = symbol->getType() == "ARRAY"
                                    ? unsigned(symbol->m_shape[0]) * unsigned(symbol->m_shape[1])
                                    : unsigned(symbol->m_sizeOf);
        const long address = long(m_start) + symbol->getOffset();
        if (length != m_dataLength)
        {
            logRed(wxString::Format("%s has %u bytes, not %u", m_symbolName, length, m_dataLength));
            break;
        }
        // Cut to 16 bits the address would write somewhere else entirely.
        if (symbol->getOffset() < 0 || address + long(m_count) > 0x10000)
        {
            logRed(wxString::Format("%s: address %ld out of range", m_symbolName, address));
            break;
        }
        // The range stays inside the data because writeSymbol has already limited m_start and
        // m_count to the length.
        auto bytes = std::make_shared<std::vector<unsigned char>>(m_symbolData->begin() + m_start,
                                                                  m_symbolData->begin() + m_start + m_count);
        client = new TriggerFrameWriterClient(std::move(bytes), m_count, uint16_t(address),
                                              TriggerFrameEx::SRAM_WRITE_REQUEST, this);
        break;
    }
    case OP_WRITE_ADDRESSES:
        client = nextScatteredRun();
        break;
    default:
        break;
    }
    if (client)
        runClient(client);
    else
        m_operation = OP_NONE;
}

void SRAMTriggerFrameController::onTriggerFrameReaderEvent(TriggerFrameReaderEvent& event)
{
    // An answer that arrives when no read is current, such as after a time-out, must not touch the
    // image or the cursor.
    if (m_operation != OP_READ_ALL && m_operation != OP_READ_ONE)
        return;
    logRed(event.getResponseCodeAsString());
    if (event.GetResponseCode() != TriggerFrameReaderClient::DONE)
    {
        logRed(event.getResponseCodeAsString());
        m_operation = OP_NONE;
        return;
    }
    const long address = event.GetValues()["address"].GetLong();
    logBlue(wxString::Format("Write to=%d", int(address)));
    const SharedBytes& data = event.GetSharedData();
    const size_t count = data ? data->size() : 0;
    // The sign is tested first, since a negative address would become huge as size_t. At address
    // 4000, 96 bytes just fill the 4096 of the image and 97 are refused.
    if (address < 0 || size_t(address) + count > SramBytes)
    {
        logRed("Out of range!");
        m_operation = OP_NONE;
        return;
    }
    if (count > 0)
        std::memcpy(m_sram.data() + address, data->data(), count);
    // Must be taken before m_cursor is advanced below, or the bytes would be filed under the next
    // structure's name.
    const wxString name = m_operation == OP_READ_ALL ? m_addresses.keys()[m_cursor] : m_structName;
    if (m_result && data)
        (*m_result)[name] = *data;

    // The cursor moves only in a full read. With three entries it goes on at 1 and 2, and at 3
    // falls through to the dump.
    if (m_operation == OP_READ_ALL && ++m_cursor < m_addresses.keys().size())
    {
        createAndRunClient();
        return;
    }
    m_operation = OP_NONE;
    // The dump holds the whole image, even after a single structure was read; parts not read keep
    // what they held before.
    m_lastDump = EepromCfgHelper::saveBufferToFile(m_sram.data(), SramBytes, nullptr, wxString());
    if (m_lastDump.empty())
        logRed("The SRAM image could not be saved");
}

void SRAMTriggerFrameController::onTriggerFrameWriterEvent(TriggerFrameWriterEvent& event)
{
    const int code = event.GetResponseCode();
    Logger::logf(LOG_MESSAGE, "%s", event.getResponseCodeAsString());
    if (code == TriggerFrameWriterClient::DONE && m_operation == OP_WRITE_ADDRESSES)
    {
        if (CommunicationControllerClient* next = nextScatteredRun())
        {
            runClient(next);
            return;
        }
    }
    // Code 0 leaves the operation current; any other code that started no further run ends it.
    if (code != 0)
        m_operation = OP_NONE;
}

ECUInfo::EcuMode SRAMTriggerFrameController::currentMode() const
{
    // Without a device the unknown mode sends startOperation to selectMode, which logs the lack
    // and ends the operation.
    return m_device ? m_device->getDeviceMode() : ECUInfo::MODE_UNKNOWN;
}

void SRAMTriggerFrameController::runClient(CommunicationControllerClient* client)
{
    if (!m_device)
    {
        // This method takes over the client, so it must free it when there is no link to pass it
        // to.
        delete client;
        logRed("No device link for the SRAM operation");
        m_operation = OP_NONE;
        return;
    }
    m_link.run(client);
}

void SRAMTriggerFrameController::selectMode(ECUInfo::EcuMode source, ECUInfo::EcuMode target)
{
    // Checked here as well as in runClient, because the selector's arguments already dereference
    // m_device.
    if (!m_device)
    {
        logRed("No device link to switch the ECU's mode");
        m_operation = OP_NONE;
        return;
    }
    runClient(new DeviceModeSelector(this, this, m_device->getCommunicationBase(),
                                     m_device->getSupportedBaudrates(), source, target, nullptr, false));
}

void SRAMTriggerFrameController::restartDetection()
{
    if (m_device)
        m_device->start(0);
}
