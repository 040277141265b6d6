// Helpers of the quick upgrade's tests: the device link over the simulated ECU's pty, recording stand-ins
// of the application's device source and notice fan-out, and a writer of firmware images as Intel HEX text.
#pragma once

#include "canvas/bcStateWizardDialog.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyDeviceController.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Desc.h"

#include <wx/event.h>
#include <wx/string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// While it lives, `prompter` answers the firmware questions, the notices of the firmware and the
/// configuration download directors go into `boxes` ("caption: text"), and closing a wizard is confirmed.
class QuickWizardAnswers
{
public:
    QuickWizardAnswers(FirmwareUiPrompter& prompter, std::vector<wxString>& boxes)
        : m_previousPrompter(FirmwareUiPrompter::install(&prompter)),
          m_previousBoxes(FirmwareDirector::SetNotifier(keepIn(boxes))),
          m_previousConfigBoxes(ConfigDownloadDirector::SetNotifier(keepIn(boxes)))
    {
        bcStateWizardDialog::SetCloseConfirmer([](const wxString&, const wxString&, long) { return wxYES; });
    }
    ~QuickWizardAnswers()
    {
        bcStateWizardDialog::SetCloseConfirmer(nullptr);
        ConfigDownloadDirector::SetNotifier(m_previousConfigBoxes);
        FirmwareDirector::SetNotifier(m_previousBoxes);
        FirmwareUiPrompter::install(m_previousPrompter);
    }
    QuickWizardAnswers(const QuickWizardAnswers&) = delete;
    QuickWizardAnswers& operator=(const QuickWizardAnswers&) = delete;

private:
    static FirmwareDirector::Notifier keepIn(std::vector<wxString>& boxes)
    {
        return [&boxes](const wxString& text, const wxString& caption, long) {
            boxes.push_back(caption + ": " + text);
        };
    }

    FirmwareUiPrompter* m_previousPrompter;
    FirmwareDirector::Notifier m_previousBoxes;
    ConfigDownloadDirector::Notifier m_previousConfigBoxes;
};

/// The tests' device link over the simulated ECU's pty (generous answer bound: a loaded machine may
/// starve the simulated ECU's thread for a while).
using QuickEcuController = PtyDeviceController;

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

/// The firmware version the images the tests upload name, unless a test names another.
constexpr const char* quickImageVersion = "1.2.31";
/// Where in each page of those images the firmware's identity stands.
constexpr size_t quickIdentityOffset = 64;

/// The bytes of page `page` in the images the tests upload: page * seed + offset, with the banner a k7
/// firmware answers with ("QUOR Tarvel k7 v" and the version, then a zero) at quickIdentityOffset unless
/// `identity` is empty. Every page carries it, so that any set of pages is an image of that firmware.
inline std::vector<unsigned char> quickPageBytes(unsigned page, unsigned seed = 7,
                                                 const std::string& identity = quickImageVersion)
{
    std::vector<unsigned char> bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(page * seed + i);
    if (!identity.empty())
    {
        const std::string banner = "QUOR Tarvel k7 v" + identity;
        std::copy(banner.begin(), banner.end(), bytes.begin() + quickIdentityOffset);
        bytes[quickIdentityOffset + banner.size()] = 0;
    }
    return bytes;
}

/// Intel HEX text of 256-byte pages of quickPageBytes (16-byte data records, then the end record).
inline std::string quickHexText(const std::vector<unsigned>& pages, unsigned seed = 7,
                                const std::string& identity = quickImageVersion)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    auto hexByte = [&](unsigned value) {
        text += digits[(value >> 4) & 0xF];
        text += digits[value & 0xF];
    };
    for (unsigned page : pages)
    {
        const std::vector<unsigned char> bytes = quickPageBytes(page, seed, identity);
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
