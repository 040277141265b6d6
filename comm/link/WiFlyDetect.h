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
    explicit WiFlyDetectThread(wxEvtHandler* handler, int port = WiFlyPacketReceiver::DefaultPort);
    /// Ends a running scan and waits for the worker; then frees what is left.
    ~WiFlyDetectThread() override;

    bool process() override;
    /// Forgets an earlier stopScan(), so the job can scan again.
    void reset() override { m_stopRequested = false; }
    void finished() override;
    /// Makes a running scan end; the worker then ends by itself.
    void stopScan();

private:
    void postFailure();

    wxEvtHandler* m_handler;
    int m_port;
    // Guards m_receiver and m_io against stopScan() from another thread.
    std::mutex m_lock;
    std::unique_ptr<boost::asio::io_context> m_io;
    WiFlyPacketReceiver* m_receiver = nullptr;
    // Set by stopScan(); a scan that had not started its loop yet then does not start it.
    std::atomic<bool> m_stopRequested{false};
};
