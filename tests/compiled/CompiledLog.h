// Packets of a small log for the compiled description's tests: realtime records with their times, GPS
// fixes and configuration blocks, put into a packet store as a block log would.
#pragma once

#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "tests/support/CompiledTablePages.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace compiledtest {

/// A realtime record (subtype 3) whose data (after the three header bytes) is `data`.
inline VEZAPacket realtime(const std::vector<unsigned char>& data, int subtype = 3)
{
    std::vector<unsigned char> payload = {0, 0, static_cast<unsigned char>(subtype)};
    payload.insert(payload.end(), data.begin(), data.end());
    return VEZAPacket(0x4B, 7, static_cast<unsigned char>(payload.size()), payload.data(), 0);
}

/// The time of the next realtime record, in milliseconds.
inline VEZAPacket rtTime(uint32_t ms)
{
    const unsigned char payload[] = {static_cast<unsigned char>(ms >> 24),
                                     static_cast<unsigned char>(ms >> 16),
                                     static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)};
    return VEZAPacket(0x4B, 147, 4, payload, 0);
}

inline void put32(std::vector<unsigned char>& p, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}

/// A GPS packet whose raw latitude and longitude (degrees and minutes × 1,000,000) are given.
inline VEZAPacket gps(int32_t rawLatitude, int32_t rawLongitude, std::vector<unsigned char> tail = {})
{
    std::vector<unsigned char> p(21, 0);
    p[2] = 32;
    put32(p, 3, rawLatitude);
    put32(p, 7, rawLongitude);
    for (size_t i = 0; i < tail.size() && 11 + i < p.size(); ++i)
        p[11 + i] = tail[i];
    return VEZAPacket(0x4B, 7, static_cast<unsigned char>(p.size()), p.data(), 0);
}

/// A configuration block of page 5 (type 13; type 14 for page 9), bytes from 0.
inline VEZAPacket config(const std::vector<unsigned char>& bytes, unsigned char type = 13)
{
    return VEZAPacket(0x4B, type, static_cast<unsigned char>(bytes.size()), bytes.data(), 0);
}

/// Table `id` of the firmware's table packets (type 5): the id, then the table's bytes.
inline VEZAPacket table(unsigned char id, const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> payload = {id};
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    return VEZAPacket(0x4B, 5, static_cast<unsigned char>(payload.size()), payload.data(), 0);
}

/// A block of `size` bytes (a page-5 block by default), all `fill`, with the given bytes set.
inline std::vector<unsigned char> page(unsigned char fill,
                                       std::initializer_list<std::pair<int, int>> set = {}, size_t size = 255)
{
    std::vector<unsigned char> bytes(size, fill);
    for (const auto& s : set)
        bytes[static_cast<size_t>(s.first)] = static_cast<unsigned char>(s.second);
    return bytes;
}

/// A configuration model whose pages 5 and 9 are filled by configuration blocks (types 13 and 14) and the
/// table pages by their table packets (kTablePages).
struct Model
{
    Model() : model(symbols, &descriptor) {}
    SymbolTable symbols;
    struct Layout : VEZADescriptor
    {
        Layout() { addCompiledPages(*this); }
    } descriptor;
    STDataModelSerial model;
};

inline BoolHash defines(std::initializer_list<const char*> on)
{
    BoolHash out;
    for (const char* name : on)
        out[name] = true;
    return out;
}

/// The flag of `name`: 1 true, 0 false, -1 absent.
inline int flag(const BoolHash& h, const char* name)
{
    auto found = h.find(name);
    return found == h.end() ? -1 : (found->second ? 1 : 0);
}

} // namespace compiledtest
