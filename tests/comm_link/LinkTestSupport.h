// Shared pieces of the transport tests: a transport that records what passes through it, a logger that
// records its calls and an owner that collects the worker's CommunicationEvents.
#pragma once

#include "comm/link/CommunicationBase.h"
#include "common/LinkEvents.h"
#include "common/QuorException.h"

#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<unsigned char>;

/// A transport with no device: writes are recorded, reads come from a queue; hooks inject faults.
class RecordingTransport : public CommunicationBase
{
public:
    using CommunicationBase::ReadString;
    using CommunicationBase::SendString;

    RecordingTransport() : CommunicationBase(PORT_KIND_OTHER) {}

    int SendString(const unsigned char* data, unsigned length) override
    {
        if (failWrite)
            throw SerialException(SP_WRITE_ERROR);
        std::lock_guard<std::mutex> guard(m_lock);
        writes.emplace_back(data, data + length);
        return static_cast<int>(length);
    }
    int Read(unsigned char* buffer, unsigned max) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        unsigned n = 0;
        while (n < max && !incoming.empty())
        {
            buffer[n++] = incoming.front();
            incoming.pop_front();
        }
        return failRead ? -1 : static_cast<int>(n);
    }
    int ReadString(unsigned char* buffer, unsigned length) override { return Read(buffer, length); }
    void setBaudRate(int rate) override { baudRate = rate; }
    int getBaudRate() override { return baudRate; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override { return "recording"; }
    int open() override
    {
        if (onOpen)
            onOpen();
        opened = true;
        return 0;
    }
    void close() override
    {
        if (closeDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(closeDelayMs));
        if (opened)
            dropsBeforeClose = drops.load();
        opened = false;
        ++closes;
    }
    void dropOutput() override { ++drops; }
    int clear() override { return 1; }
    bool IsOpen() override { return opened; }

    void feed(const Bytes& bytes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    }

    std::vector<Bytes> writes;
    std::deque<unsigned char> incoming;
    std::function<void()> onOpen;
    std::atomic<bool> opened{false};
    std::atomic<bool> failRead{false};
    std::atomic<bool> failWrite{false};
    std::atomic<int> closes{0};
    /// Output drops, and how many of them came before the last close of the open port.
    std::atomic<int> drops{0};
    std::atomic<int> dropsBeforeClose{0};
    int closeDelayMs = 0;
    int baudRate = 19200;

private:
    std::mutex m_lock;
};

/// Records what a transport hands to its loggers.
class RecordingLogger : public BufferedCommLoggerBase
{
public:
    void add(bool written, const unsigned char* data, unsigned length) override
    {
        blocks.push_back({written, Bytes(data, data + length)});
    }
    void add(const wxString& text) override { lines.push_back(text); }

    std::vector<std::pair<bool, Bytes>> blocks;
    std::vector<wxString> lines;
};

/// The owner of a worker: collects the kinds of the CommunicationEvents it receives.
class CommunicationEventSink : public wxEvtHandler
{
public:
    CommunicationEventSink() { Bind(wxEVT_COMMUNICATION, &CommunicationEventSink::onEvent, this); }
    void onEvent(CommunicationEvent& event) { kinds.push_back(event.GetId()); }
    std::vector<int> kinds;
};
