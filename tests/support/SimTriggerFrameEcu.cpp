/*
 * Plays the ECU's side of a framed serial protocol on a file descriptor, from its own thread.
 * Bytes read there are unescaped into frames, checked by CRC, recorded and dispatched on their
 * last byte; answers go back through one send path that adds CRC, escaping and optional pacing.
 * Tests set memory, faults and the card from other threads, so the containers they share with the
 * ECU thread are guarded by one mutex. That mutex is not recursive and the send path takes it, so
 * an answer must be sent with the lock released.
 */
#include "tests/support/SimTriggerFrameEcu.h"

#include "tests/support/SimSdCard.h"

#include <chrono>

#include <algorithm>

#include <poll.h>
#include <unistd.h>

namespace {
// Type codes as the ECU knows them.
constexpr uint8_t RealtimeRequest = 0xA0;
// An answer carries the request's type with the top bit cleared: 0xFA is answered by 0x7A, 0xF3 by
// 0x73. Errors use 0x7F whatever the request was.
constexpr uint8_t EepromControl = 0xEF;
constexpr uint8_t EcuDetails = 0xF2;
constexpr uint8_t SramRead = 0xF4;
constexpr uint8_t EepromRead = 0xF5;
constexpr uint8_t EepromWrite = 0xF9;
constexpr uint8_t SramWrite = 0xFB;
constexpr uint8_t ChangeBaud = 0xFC;
constexpr uint8_t PageLengths = 0xF8;
constexpr uint8_t ErrorType = 0x7F;
constexpr uint8_t TestTools = 0xF7;
constexpr uint8_t SdCommand = 0xFA;
constexpr uint8_t SdResponse = 0x7A;
constexpr uint8_t SdBlockRead = 0xF3;
constexpr uint8_t SdBlockAnswer = 0x73;
// The test-tools payload that switches the trigger logger: on, off.
constexpr uint8_t TriggerLogOn = 0x40;
constexpr uint8_t TriggerLogSubtype = 0x03;
} // namespace

// The thread starts in the constructor's body, when all members are already initialised.
SimTriggerFrameEcu::SimTriggerFrameEcu(int masterFd) : m_fd(masterFd)
{
    m_thread = std::thread([this] { run(); });
}

// The thread must be joined before the members it uses go away. The descriptor is not closed here.
SimTriggerFrameEcu::~SimTriggerFrameEcu()
{
    m_stop = true;
    m_thread.join();
}

// CRC-16 as in Modbus: start value 0xFFFF, reflected polynomial 0xA001, lowest bit first.
uint16_t SimTriggerFrameEcu::crc(const Bytes& body)
{
    uint16_t value = 0xFFFF;
    for (uint8_t byte : body)
    {
        value ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? static_cast<uint16_t>((value >> 1) ^ 0xA001)
                                : static_cast<uint16_t>(value >> 1);
    }
    return value;
}

SimTriggerFrameEcu::Bytes SimTriggerFrameEcu::wire(const Bytes& body)
{
    return wire(body, crc(body));
}

// Takes the CRC as an argument so that a deliberately wrong one can be framed as well.
SimTriggerFrameEcu::Bytes SimTriggerFrameEcu::wire(const Bytes& body, uint16_t c)
{
    Bytes out;
    // 0x7E ends a frame and 0x7D starts an escape, so neither may appear as data: 0x7E goes out as
    // 0x7D 0x5E, 0x7D as 0x7D 0x5D. The CRC bytes pass through here too, since they can take these
    // values.
    auto put = [&out](uint8_t b) {
        if (b == 0x7D || b == 0x7E)
        {
            out.push_back(0x7D);
            out.push_back(b == 0x7D ? 0x5D : 0x5E);
        }
        else
        {
            out.push_back(b);
        }
    };
    for (uint8_t b : body)
        put(b);
    // The CRC goes low byte first, the order onFrame() also expects.
    put(static_cast<uint8_t>(c & 0xFF));
    put(static_cast<uint8_t>(c >> 8));
    out.push_back(0x7E);
    return out;
}

void SimTriggerFrameEcu::setPage(int ecuPageId, const Bytes& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pages[ecuPageId] = bytes;
}

SimTriggerFrameEcu::Bytes SimTriggerFrameEcu::page(int ecuPageId) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_pages.find(ecuPageId);
    return it == m_pages.end() ? Bytes() : it->second;
}

void SimTriggerFrameEcu::setSram(const Bytes& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sram = bytes;
    // Filling up to 64 KiB makes every 16-bit address valid for a memory read. Even an empty
    // argument therefore counts as memory that was set up.
    m_sram.resize(0x10000, 0);
}

void SimTriggerFrameEcu::setEeprom(const Bytes& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_eeprom = bytes;
    m_eeprom.resize(4096, 0);
}

SimTriggerFrameEcu::Bytes SimTriggerFrameEcu::eeprom() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_eeprom;
}

// The next `times` requests of this type get the error instead of being carried out; a second call
// for the same type replaces the first. A count below 1 still gives one error.
void SimTriggerFrameEcu::injectErrorAnswer(int requestType, int code, int times)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_errorAnswers[requestType] = {code, times};
}

std::vector<SimTriggerFrameEcu::Bytes> SimTriggerFrameEcu::requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

size_t SimTriggerFrameEcu::countRequests(int type) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(), [type](const Bytes& r) {
        // The CRC was stripped before recording, so the type is the last byte.
        return !r.empty() && r.back() == type;
    }));
}

SimTriggerFrameEcu::Bytes SimTriggerFrameEcu::answerStream() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_answers;
}

void SimTriggerFrameEcu::run()
{
    while (!m_stop)
    {
        struct pollfd p = {m_fd, POLLIN, 0};
        // The 10 ms timeout bounds how long an idle thread takes to notice m_stop.
        if (::poll(&p, 1, 10) <= 0)
            continue;
        uint8_t buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i)
            onByte(buffer[i]);
    }
}

// Decodes one byte at a time and keeps its state in members, so a frame may be split over any
// number of reads.
void SimTriggerFrameEcu::onByte(uint8_t byte)
{
    if (m_escape)
    {
        m_escape = false;
        // Undoes the escape: 0x5E ^ 0x20 = 0x7E. Any other byte after 0x7D discards what was
        // collected so far.
        if (byte == 0x5D || byte == 0x5E)
            m_frame.push_back(byte ^ 0x20);
        else
            m_frame.clear();
        return;
    }
    if (byte == 0x7D)
    {
        m_escape = true;
        return;
    }
    if (byte != 0x7E)
    {
        m_frame.push_back(byte);
        return;
    }
    Bytes frame;
    // The swap leaves m_frame empty for the next frame before this one is handled.
    frame.swap(m_frame);
    onFrame(frame);
}

void SimTriggerFrameEcu::onFrame(const Bytes& frame)
{
    // The shortest valid frame is a type byte plus two CRC bytes, so `request` below is never
    // empty. Two end marks in a row give an empty frame, which counts as an error too.
    if (frame.size() < 3 ||
        crc(Bytes(frame.begin(), frame.end() - 2)) != (frame[frame.size() - 2] | (frame.back() << 8)))
    {
        if (!m_silent)
            send({0x02, ErrorType});
        return;
    }
    const Bytes request(frame.begin(), frame.end() - 2);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Recorded before the answer and also when silent, so a test that has seen an answer finds
        // its request in the list.
        m_requests.push_back(request);
    }
    if (!m_silent)
        answer(request);
}

// Runs on the ECU thread, so no further input is read until it returns. `n` counts the type byte:
// a length of 4 means three payload bytes. Requests of an unexpected length mostly get no answer.
void SimTriggerFrameEcu::answer(const Bytes& request)
{
    const uint8_t type = request.back();
    const size_t n = request.size();
    {
        std::unique_lock<std::mutex> guard(m_lock);
        auto injected = m_errorAnswers.find(type);
        if (injected != m_errorAnswers.end())
        {
            const int code = injected->second.first;
            if (--injected->second.second <= 0)
                m_errorAnswers.erase(injected);
            // sendRaw() locks m_lock itself; sending with the guard still held would deadlock.
            guard.unlock();
            send({static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), ErrorType});
            return;
        }
    }
    switch (type)
    {
    case RealtimeRequest: {
        Bytes body(73, 0);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<uint8_t>(i * 3);
        // A counter in byte 8 makes successive realtime answers differ; the other bytes are a
        // fixed pattern of index times 3, modulo 256.
        body[8] = m_tps++;
        body.push_back(0x20);
        send(body);
        break;
    }
    case EcuDetails: {
        if (n < 2)
            return;
        const uint8_t detail = request[n - 2];
        std::string text;
        switch (detail)
        {
        case 2:
            text = "2011-11-24 15:15";
            break;
        case 3:
            text = m_serial;
            break;
        case 4:
            text = "QuorK7 brd7 mdlB, 1.1.98";
            // The explicit length 2 keeps the zero byte, which would otherwise end the literal.
            text += std::string("\0\x5E", 2);
            break;
        case 5:
            text = "QUOR v1.1.98 16x14 kpa=2,1";
            break;
        default:
            return;
        }
        Bytes body(text.begin(), text.end());
        body.push_back(detail);
        body.push_back(0x72);
        send(body);
        break;
    }
    case SramRead: {
        if (n == 4)
        {
            // [count, address high, address low]: answered only when the memory was set up.
            Bytes body;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_sram.empty())
                    return;
                const size_t address = static_cast<size_t>(request[1]) << 8 | request[2];
                // The address wraps at 64 KiB: four bytes from 0xFFFE are those at 0xFFFE, 0xFFFF,
                // 0x0000 and 0x0001.
                for (size_t i = 0; i < request[0]; ++i)
                    body.push_back(m_sram[(address + i) & 0xFFFF]);
            }
            body.push_back(request[1]);
            body.push_back(request[2]);
            body.push_back(0x74);
            send(body);
            break;
        }
        if (n != 3)
            return;
        // page() takes the lock itself and returns a copy, so it must be called without the lock.
        Bytes body = page(request[1]);
        if (body.empty() || request[0] != 0xFF)
            return;
        body.push_back(request[0]);
        body.push_back(request[1]);
        body.push_back(0x74);
        send(body);
        break;
    }
    case EepromRead: {
        if (n != 2)
            return;
        // The bytes from the block (16-byte units), then what the chosen layout puts after them.
        Bytes body = simEepromAnswerBody(m_eepromAnswer, eeprom(), request[0]);
        body.push_back(0x75);
        send(body);
        break;
    }
    case SramWrite: {
        if (n != 5)
            return;
        // The third byte chooses the half of a page longer than 256 bytes: low byte 0x10 with 0x7F
        // gives offset 272, with any other value 16.
        const int offset = request[1] + (request[2] == 0x7F ? 256 : 0);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            Bytes& image = m_pages[request[3]];
            // A write past the end of the page is dropped but still acknowledged.
            if (static_cast<size_t>(offset) < image.size())
                image[static_cast<size_t>(offset)] = request[0];
        }
        send({request[3], 0x7B});
        break;
    }
    case EepromWrite: {
        if (n != 4)
            return;
        const int address = (request[1] << 8) | request[2];
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // An address past the EEPROM's end changes nothing, yet the answer is the same.
            if (address < static_cast<int>(m_eeprom.size()))
                m_eeprom[static_cast<size_t>(address)] = request[0];
        }
        send({0x79});
        break;
    }
    case EepromControl: {
        if (n != 2)
            return;
        // Payload 3 polls the state. With two busy polls set, the answers after a burn are 2, 2,
        // then 1.
        if (request[0] == 3)
        {
            const bool busy = m_busyLeft > 0;
            if (busy)
                --m_busyLeft;
            send({static_cast<uint8_t>(busy ? 2 : 1), 3, 0x6F});
        }
        else
        {
            // Every control byte other than 3 restarts the busy countdown and gets no answer; only
            // 4 counts as a burn.
            if (request[0] == 4)
                ++m_burns;
            m_busyLeft = m_busyPollsAfterBurn;
        }
        break;
    }
    case PageLengths: {
        // Three groups of one value per ECU page id: length, checksum, present.
        std::map<int, Bytes> pages;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            pages = m_pages;
        }
        // The groups run up to the highest id, gaps included. Pages 1 and 4 give count 5 and 15
        // bytes: lengths at 1 and 4, present flags at 11 and 14, the checksums at 5 to 9 left
        // zero.
        const int count = pages.empty() ? 0 : pages.rbegin()->first + 1;
        Bytes body(static_cast<size_t>(3 * count), 0);
        for (const auto& page : pages)
        {
            body[static_cast<size_t>(page.first)] = static_cast<uint8_t>(page.second.size());
            body[static_cast<size_t>(2 * count + page.first)] = 1;
        }
        body.push_back(0x78);
        send(body);
        break;
    }
    case ChangeBaud:
        if (m_answerBaudChange)
        {
            // The acknowledgement goes out before m_baudRate changes, so it is still paced at the
            // old rate.
            send({0x7C});
            if (n == 2)
            {
                // The divisor byte the ECU's clock takes: 1 000 000 / (divisor + 1), named rates exact.
                static const std::map<int, int> named = {
                    {104, 9600}, {52, 19200}, {26, 38400}, {16, 57600}, {8, 115200}};
                const auto rate = named.find(request[0]);
                // Divisor 3 gives 1 000 000 / 4 = 250 000. Divisor 104 would compute to 9523,
                // which is why the table supplies 9600.
                m_baudRate = rate != named.end() ? rate->second : 1000000 / (request[0] + 1);
            }
        }
        break;
    case SdCommand:
        if (n == 2)
            answerSdCommand(request[0]);
        break;
    case SdBlockRead:
        if (n == 5)
            answerSdBlock(request);
        break;
    case TestTools: {
        if (n != 3 || request[1] != TriggerLogSubtype)
            return;
        if (request[0] != TriggerLogOn)
        {
            m_triggerLogRunning = false;
            return;
        }
        // A logger that already runs goes on; the stream is sent once per recording.
        if (m_triggerLogRunning.exchange(true))
            return;
        Bytes stream;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            stream = m_triggerLogStream;
        }
        // The logger streams its frames as the wheel turns: the stream goes out in pieces.
        for (size_t at = 0; at < stream.size() && m_triggerLogRunning && !m_stop; at += 256)
        {
            const Bytes piece(stream.begin() + static_cast<std::ptrdiff_t>(at),
                              stream.begin() +
                                  static_cast<std::ptrdiff_t>(std::min(stream.size(), at + 256)));
            sendRaw(piece);
        }
        break;
    }
    default:
        break;
    }
}

// The bytes are sent exactly as given, without added CRC or escaping, so the caller supplies them
// already framed.
void SimTriggerFrameEcu::setTriggerLogStream(const Bytes& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_triggerLogStream = bytes;
}

// The card is borrowed, not owned, and must outlive its use by the ECU thread. With a null
// pointer, card requests get no answer.
void SimTriggerFrameEcu::setSdCard(SimSdCard* card)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_card = card;
}

void SimTriggerFrameEcu::answerSdCommand(uint8_t code)
{
    SimSdCard* card = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        card = m_card;
    }
    if (!card)
        return;
    switch (code)
    {
    case 1: {
        // 0x00 logging, 0xFF logging off, 0xFC busy.
        uint8_t state = m_cardLogging ? 0x00 : 0xFF;
        if (sdBusyPolls > 0)
        {
            --sdBusyPolls;
            state = 0xFC;
        }
        send({state, SdResponse});
        return;
    }
    case 2:
        // A failed start is acknowledged like a good one; only a later status request shows that
        // logging is still off.
        if (!sdStartFails)
            m_cardLogging = true;
        break;
    case 3:
        m_cardLogging = false;
        break;
    case 4: {
        if (sdKeepSector0)
            card->eraseKeeping(0);
        else
            card->clear();
        break;
    }
    default:
        return;
    }
    send({0x00, SdResponse});
}

void SimTriggerFrameEcu::answerSdBlock(const Bytes& request)
{
    SimSdCard* card = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        card = m_card;
    }
    if (!card || sdSilentBlocks)
        return;
    // The sector number is 24 bits, high byte first: 0x00 0x01 0x00 is sector 256.
    const unsigned number =
        static_cast<unsigned>(request[1]) << 16 | static_cast<unsigned>(request[2]) << 8 | request[3];
    Bytes body;
    if (sdZeroBlocks > 0)
    {
        --sdZeroBlocks;
        body.assign(512, 0);
        // The zero block gets a matching CRC, so a reader cannot reject it on the checksum.
        const uint16_t c = SimSdCard::crcXmodem(body.data(), body.size());
        body.push_back(static_cast<uint8_t>(c >> 8));
        body.push_back(static_cast<uint8_t>(c));
    }
    else
    {
        std::lock_guard<std::mutex> guard(m_lock);
        body = card->block(number);
    }
    if (sdBadCrcs > 0)
    {
        --sdBadCrcs;
        // Only the low byte of the block's own CRC is damaged. send() computes the frame's CRC
        // afterwards, so the frame stays valid and the fault shows only in the block check.
        body[513] ^= 0x5A;
    }
    // The sector number is echoed after the 514 block bytes, then the type: 518 bytes before the
    // frame's CRC.
    body.push_back(request[1]);
    body.push_back(request[2]);
    body.push_back(request[3]);
    body.push_back(SdBlockAnswer);
    ++sdBlocksServed;
    send(body);
}

void SimTriggerFrameEcu::sendRaw(const Bytes& out)
{
    // Ten bits per byte on the line: 96 bytes at 9600 baud wait 96 x 10 000 000 / 9600 = 100 000
    // microseconds.
    if (m_paced && m_baudRate > 0)
        std::this_thread::sleep_for(
            std::chrono::microseconds(out.size() * 10'000'000ull / static_cast<unsigned>(m_baudRate)));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Logged before writing, in wire form with escapes and end marks.
        m_answers.insert(m_answers.end(), out.begin(), out.end());
    }
    size_t sent = 0;
    // Short writes continue where they stopped and failed ones are retried after 1 ms; m_stop ends
    // the loop so that the destructor's join can return.
    while (sent < out.size() && !m_stop)
    {
        const ssize_t n = ::write(m_fd, out.data() + sent, out.size() - sent);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else
            usleep(1000);
    }
}

void SimTriggerFrameEcu::send(const Bytes& body)
{
    uint16_t c = crc(body);
    if (m_crcErrors > 0)
    {
        --m_crcErrors;
        // Adding 0x100 changes only the high byte and always yields a different CRC, also when it
        // wraps: 0xFF12 becomes 0x0012.
        c = static_cast<uint16_t>(c + 0x100);
    }
    sendRaw(wire(body, c));
}
