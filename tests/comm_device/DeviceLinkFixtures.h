// Shared fixtures of the device-link tests: a port stand-in that records its rate, the ECU description
// that matches the simulated ECU's pages, a simulated ECU set up with those pages, and the device
// controller's way to both (its description hook, a port name for the ECU's line).
#pragma once

#include "comm/device/QuorDeviceController.h"
#include "comm/link/CommunicationBase.h"
#include "comm/packets/VEZADescriptor.h"
#include "tests/support/SimK7Ecu.h"

#include <unistd.h>

#include <memory>

/// A port that moves no bytes (the scripted worker does) but keeps its rate and counts clears.
class RatePort : public CommunicationBase
{
public:
    explicit RatePort(int rate, int kind = PORT_KIND_OTHER) : CommunicationBase(kind), m_rate(rate) {}
    int SendString(const unsigned char*, unsigned length) override { return static_cast<int>(length); }
    int Read(unsigned char*, unsigned) override { return 0; }
    int ReadString(unsigned char*, unsigned) override { return 0; }
    void setBaudRate(int rate) override { m_rate = rate; }
    int getBaudRate() override { return m_rate; }
    void setPortName(const wxString& name) override { m_name = name; }
    wxString getPortName() const override { return m_name; }
    int open() override { return 0; }
    void close() override {}
    int clear() override { return ++m_clears; }
    bool IsOpen() override { return true; }

    int m_rate;
    int m_clears = 0;
    wxString m_name;
};

/// Three table pages of 64 bytes: read commands 0xE0.., write commands 0xD0.., burn "B".
constexpr int TestPageCount = 3;
constexpr int TestPageSize = 64;

inline std::unique_ptr<VEZADescriptor> makeTestDescriptor()
{
    auto descriptor = std::make_unique<VEZADescriptor>();
    const char* tables[TestPageCount] = {"VEZA_TABLE_VE", "VEZA_TABLE_IGN", "VEZA_TABLE_LAMBDA"};
    for (int page = 0; page < TestPageCount; ++page)
    {
        descriptor->addPage(page, wxString::Format("0x%02X", 0xE0 + page),
                            wxString::Format("0x%02X", 0xD0 + page), "VEZA_GET_TABLEDATA", 0);
        descriptor->addVEZATable(tables[page], 0, TestPageSize, wxString::Format("t%d", page));
        descriptor->addVEZATableToPage(page, tables[page]);
        descriptor->addQd2EcuId(page, page);
    }
    descriptor->m_burnCommand = "B";
    return descriptor;
}

inline std::vector<unsigned char> testPageBytes(int page)
{
    std::vector<unsigned char> bytes(TestPageSize);
    for (int i = 0; i < TestPageSize; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(page * 64 + i);
    return bytes;
}

inline void addTestPages(SimK7Ecu& ecu)
{
    for (int page = 0; page < TestPageCount; ++page)
        ecu.addPage(static_cast<unsigned char>(0xE0 + page), static_cast<unsigned char>(0xD0 + page),
                    testPageBytes(page));
    ecu.setBurnCommand('B');
}

/// Hands every device controller that connects in the scope `descriptor` as the ECU's description.
class DescriptionHookScope
{
public:
    explicit DescriptionHookScope(VEZADescriptor* descriptor)
    {
        DeviceControllerHooks hooks;
        hooks.description = [descriptor](const FirmwareInfo&) { return descriptor; };
        QuorDeviceController::setHooks(hooks);
    }
    ~DescriptionHookScope() { QuorDeviceController::setHooks(DeviceControllerHooks::defaults()); }
    DescriptionHookScope(const DescriptionHookScope&) = delete;
    DescriptionHookScope& operator=(const DescriptionHookScope&) = delete;
};

/// Points the port name `path` at the simulated ECU's current line: one name across pulled cables.
inline bool pointPortAt(const wxString& path, const SimK7Ecu& ecu)
{
    ::unlink(path.c_str());
    return ::symlink(ecu.slavePath().c_str(), path.c_str()) == 0;
}
