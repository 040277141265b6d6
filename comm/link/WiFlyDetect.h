// Discovery of WiFly Wi-Fi serial modules: their 110-byte UDP broadcast packet with its text rendering,
// the receiver that filters and reports them, and the background job that runs one scan.
#pragma once

#include "comm/link/UDPReceiverBase.h"
#include "common/ProcessBase.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

/// One WiFly broadcast packet (big-endian numbers, NUL-ended texts).
class WiFlyUDPBroadcastData
{
public:
    static constexpr size_t Size = 110;

    explicit WiFlyUDPBroadcastData(const unsigned char* bytes);

    /// Eleven "label = value" lines, each ended by "\n".
    std::string toString() const;
    /// The text starting at `offset`, up to its NUL and never past the packet's last byte.
    std::string text(size_t offset) const;
    unsigned tcpPort() const { return number(8, 2); }
    std::string versionString() const { return text(32); }

private:
    unsigned number(size_t offset, size_t width) const;

    std::array<unsigned char, Size> m_bytes;
};

/// Reports every WiFly packet heard as a GeneralEvent (id 0, int 1, "ip_and_port" and "packet"), and a
/// failed receive with int 0.
class WiFlyPacketReceiver : public UDPReceiverBase
{
public:
    static constexpr int DefaultPort = 55555;

    WiFlyPacketReceiver(boost::asio::io_context& io, const boost::asio::ip::address& listenAddress,
                        const boost::asio::ip::address& multicastAddress, wxEvtHandler* handler,
                        unsigned char timeoutSeconds, int port = DefaultPort);

    void handle_receive_from(const boost::system::error_code& error, unsigned int bytes) override;
    /// Makes the scan's run loop return; callable from any thread while the receiver exists.
    void stopReceiving();

private:
    boost::asio::io_context& m_io;
};

/// One scan on a worker thread: listens until stopped or until a receive fails.
class WiFlyDetectThread : public ProcessBase
{
public:
    /// How long the job's end waits for a scan that does not end (its report held by the handler) unless
    /// set otherwise; a stopped scan ends at once.
    static constexpr int EndBoundMs = 10000;
    /// How long the end then waits for a report under way to the handler to return.
    static constexpr int CutOffBoundMs = 1000;
    /// Sets the end's wait for the whole process (tests shorten it); 0 or less restores EndBoundMs.
    static void setEndBound(int ms);

    explicit WiFlyDetectThread(wxEvtHandler* handler, int port = WiFlyPacketReceiver::DefaultPort);
    /// Ends a running scan and waits up to the bound for the worker; a scan still under way after it is
    /// told to the user and left to end on its own, reporting nothing more to the handler.
    ~WiFlyDetectThread() override;

    bool process() override;
    /// Forgets an earlier stopScan(), so the job can scan again.
    void reset() override;
    void finished() override;
    /// Makes a running scan end; the worker then ends by itself.
    void stopScan();

private:
    /// What a scan uses, shared with it, so that a scan the end did not wait for still has it.
    struct Scan;
    std::shared_ptr<Scan> m_scan;

    static std::atomic<int> s_endBoundMs;
};
