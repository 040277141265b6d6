// Helpers of the quick upgrade's tests: the device controller's base with a worker over the simulated
// ECU's pty, recording stand-ins of the application's device source and notice fan-out, and a writer of
// firmware images as Intel HEX text.
#pragma once

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/EventLoop.h"
#include "wizards/quick/QFU_Desc.h"

#include <wx/event.h>
#include <wx/string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The device controller's base over the ECU's port; link failures go to `linkEvents`. Counts the
/// detection restarts (resume).
class QuickEcuController : public QuorDeviceControllerBase
{
public:
    QuickEcuController(const std::string& path, ECUInfo::EcuMode mode, wxEvtHandler* linkEvents = nullptr)
    {
        m_config.setPortName(path);
        m_config.setBaudRate(115200);
        m_port = std::make_unique<SerialPortHandlerSFile>(&m_config);
        m_commBase = m_port.get();
        m_worker = std::make_unique<CommunicationController2>(linkEvents, nullptr, m_port.get());
        m_commController = m_worker.get();
        // Generous: a loaded machine may starve the simulated ECU's thread for a while.
        m_timeout = 1500;
        m_supportedBaudrates = {115200};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(mode);
        m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_VHEX);
    }
    ~QuickEcuController() override
    {
        m_worker->stop();
        registerClient(nullptr);
        deleteRetiredClients();
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override
    {
        ++resumes;
        if (onResume)
            onResume();
    }
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned int) override {}
    void request(std::unique_ptr<QuorCommand>) override {}

    bool idle() { return runEventLoopUntil([&] { return m_worker->hasEnded(); }, 20000); }

    int resumes = 0;
    /// What a real controller's detection would find again (the test sets the mode it finds).
    std::function<void()> onResume;

private:
    SerialConfig m_config;
    std::unique_ptr<SerialPortHandlerSFile> m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};

/// The application controller's identity of the device, set by the test.
class QuickDeviceSource : public QFU_DeviceSourceIF
{
public:
    explicit QuickDeviceSource(int device, ECUInfo::EcuMode mode = ECUInfo::MODE_MEGATUNE)
    {
        m_info.setDeviceMode(mode);
        if (device >= 0)
            m_info.setDevice(ECUInfo::Device(device));
    }
    int getDevice() override { return m_info.getDevice() > 0 ? m_info.getDevice() : -1; }
    DeviceInfo getDeviceInfo() override { return m_info; }
    FirmwareInfo* getFirmwareInfo() override { return &m_info.m_firmwareInfo; }

    DeviceInfo m_info;
};

/// The notice fan-out: hands a device-controller notice to every registered handler at once.
class QuickEventSource : public QFU_EventSourceIF
{
public:
    void addEventHandler(wxEvtHandler* handler) override { m_handlers.push_back(handler); }
    void removeEventHandler(wxEvtHandler* handler) override
    {
        m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
    }
    void send(wxEvent& event)
    {
        for (wxEvtHandler* handler : std::vector<wxEvtHandler*>(m_handlers))
            handler->ProcessEvent(event);
    }
    size_t count() const { return m_handlers.size(); }

private:
    std::vector<wxEvtHandler*> m_handlers;
};

/// The bytes of page `page` in the images the tests upload.
inline std::vector<unsigned char> quickPageBytes(unsigned page, unsigned seed = 7)
{
    std::vector<unsigned char> bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(page * seed + i);
    return bytes;
}

/// Intel HEX text of 256-byte pages (16-byte data records, then the end record).
inline std::string quickHexText(const std::vector<unsigned>& pages, unsigned seed = 7)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    auto hexByte = [&](unsigned value) {
        text += digits[(value >> 4) & 0xF];
        text += digits[value & 0xF];
    };
    for (unsigned page : pages)
    {
        const std::vector<unsigned char> bytes = quickPageBytes(page, seed);
        for (unsigned offset = 0; offset < 256; offset += 16)
        {
            const unsigned address = page * 256 + offset;
            unsigned sum = 16 + (address >> 8) + (address & 0xFF);
            text += ":";
            hexByte(16);
            hexByte(address >> 8);
            hexByte(address & 0xFF);
            hexByte(0);
            for (unsigned i = 0; i < 16; ++i)
            {
                hexByte(bytes[offset + i]);
                sum += bytes[offset + i];
            }
            hexByte((0x100 - (sum & 0xFF)) & 0xFF);
            text += "\n";
        }
    }
    text += ":00000001FF\n";
    return text;
}

/// Intel HEX text of one 256-byte page filled with `value`.
inline std::string quickFilledHex(unsigned page, unsigned char value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned offset = 0; offset < 256; offset += 16)
    {
        const unsigned address = page * 256 + offset;
        unsigned sum = 16 + (address >> 8) + (address & 0xFF) + 16u * value;
        const unsigned bytes[] = {16, address >> 8, address & 0xFF, 0};
        text += ":";
        for (unsigned b : bytes)
            text += digits[(b >> 4) & 0xF], text += digits[b & 0xF];
        for (int i = 0; i < 16; ++i)
            text += digits[(value >> 4) & 0xF], text += digits[value & 0xF];
        const unsigned check = (0x100 - (sum & 0xFF)) & 0xFF;
        text += digits[(check >> 4) & 0xF], text += digits[check & 0xF];
        text += "\n";
    }
    return text + ":00000001FF\n";
}
