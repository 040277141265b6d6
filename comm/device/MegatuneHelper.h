// The record that follows a read of one or more configuration pages, and the CRC rule of a
// MegaTune-style answer (CRC-16/MODBUS of the bytes before it, low byte first).
#pragma once

#include <list>
#include <memory>
#include <set>

class PageRequest
{
public:
    virtual ~PageRequest() = default;
    bool active = false;
    std::set<int> pages;
};
using PageRequestList = std::list<std::unique_ptr<PageRequest>>;

class MegatuneHelper
{
public:
    /// True when the last two of `length` bytes are the CRC of the bytes before them, low byte first.
    static bool checkCrc(const unsigned char* buffer, unsigned int length);
    /// The CRC-16/MODBUS of `length` bytes.
    static unsigned short crcOf(const unsigned char* buffer, unsigned int length);
};
