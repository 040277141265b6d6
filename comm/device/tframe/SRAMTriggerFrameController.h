// SRAMTriggerFrameController: reads firmware structures from the ECU's SRAM into a local image (saved as
// a raw dump) and writes symbol ranges or scattered bytes into SRAM, switching the ECU into trigger-frame
// mode first when it is elsewhere. Every outcome is a log line.
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/InsertionOrderHash.h"
#include "firmware/id/ECUInfo.h"
#include "parsers/StructDescriptor.h"

#include <wx/event.h>
#include <wx/string.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

class QuorDeviceController;
class SymbolMgr;
class STDataModelBase;
class TriggerFrameReaderEvent;
class TriggerFrameWriterEvent;

class SRAMTriggerFrameController : public wxEvtHandler,
                                   public DeviceModeSelectorListener,
                                   public TimeoutListener
{
public:
    enum Operation
    {
        OP_NONE = 0,
        OP_READ_ALL = 1,
        OP_READ_ONE = 2,
        OP_WRITE_SYMBOL = 3,
        OP_WRITE_ADDRESSES = 4
    };
    static constexpr unsigned SramBytes = 4096;

    using AddressTable = InsertionOrderHash<wxString, int>;
    using LayoutTable = InsertionOrderHash<wxString, StructureVar>;
    using ResultMap = std::map<wxString, std::vector<unsigned char>>;
    using ByteMap = std::map<unsigned int, unsigned char>;

    SRAMTriggerFrameController(QuorDeviceController* device, SymbolMgr* symbols, wxEvtHandler* handler);
    /// Ends what it runs on the link (LinkWork::end): its clients report here.
    ~SRAMTriggerFrameController() override;

    void readSRAM(const AddressTable& addresses, const LayoutTable& layouts, ResultMap* result);
    void readSRAM(const AddressTable& addresses, const LayoutTable& layouts, STDataModelBase* model);
    void readStruct(const AddressTable& addresses, const LayoutTable& layouts, const wxString& name,
                    ResultMap* result);
    /// Writes `count` bytes of the symbol's `length` bytes from `start` (0 or too many: up to the end).
    void writeSymbol(const wxString& name, std::shared_ptr<const std::vector<unsigned char>> data,
                     unsigned int length, unsigned int start, int count);
    void writeAddresses(std::shared_ptr<const ByteMap> bytes);
    void clearSRAMReadBuffer() { m_sram.fill(0); }
    void switchECUModeBack();

    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnTimeout() override;

    const std::array<unsigned char, SramBytes>& sramImage() const { return m_sram; }
    int operation() const { return m_operation; }
    /// The path of the last dump saved, empty before one.
    const wxString& lastDump() const { return m_lastDump; }

protected:
    // The device controller's side, a seam for running the clients elsewhere.
    virtual ECUInfo::EcuMode currentMode() const;
    /// Registers the client with the device controller (which takes it) and starts its worker.
    virtual void runClient(CommunicationControllerClient* client);
    virtual void selectMode(ECUInfo::EcuMode source, ECUInfo::EcuMode target);
    virtual void restartDetection();

private:
    /// The mode switch's end and its time-out, on the window thread.
    void modeSelected();
    void modeTimedOut();
    void startOperation();
    void createAndRunClient();
    CommunicationControllerClient* readerFor(const wxString& name, bool logIt);
    CommunicationControllerClient* nextScatteredRun();
    void onTriggerFrameReaderEvent(TriggerFrameReaderEvent& event);
    void onTriggerFrameWriterEvent(TriggerFrameWriterEvent& event);

    int m_operation = OP_NONE;
    QuorDeviceController* m_device;
    SymbolMgr* m_symbols;
    ECUInfo::EcuMode m_savedMode = ECUInfo::MODE_UNKNOWN;
    AddressTable m_addresses;
    LayoutTable m_layouts;
    wxString m_structName;
    ResultMap* m_result = nullptr;
    size_t m_cursor = 0;
    STDataModelBase* m_model = nullptr;
    wxString m_symbolName;
    std::shared_ptr<const std::vector<unsigned char>> m_symbolData;
    unsigned m_dataLength = 0;
    unsigned m_start = 0;
    unsigned m_count = 0;
    std::shared_ptr<const ByteMap> m_scattered;
    /// The first address of the scattered run not yet written.
    ByteMap::const_iterator m_nextRun;
    bool m_switchingBack = false;
    std::array<unsigned char, SramBytes> m_sram{};
    wxString m_lastDump;
    LinkWork m_link;
};
