// PageBuffer: a bounded view on the bytes of a packet payload or a configuration page; every read outside
// the view gives 0.
#pragma once

#include "common/Math.h"

#include <cstdint>

namespace inifiles {

struct PageBuffer
{
    PageBuffer() = default;
    PageBuffer(const unsigned char* bytes, unsigned char size) : data(bytes), length(size) {}

    bool isValid() const { return data != nullptr; }
    /// A width other than 1 to 3 spans four bytes, as the number readers take it.
    bool holds(int offset, int width) const
    {
        const int span = width >= 1 && width <= 3 ? width : 4;
        return data && offset >= 0 && offset + span <= length;
    }
    /// Big-endian unsigned number of `width` bytes (1 to 4); 0 outside the view.
    uint32_t getUnsignedValue(int offset, int width) const
    {
        return holds(offset, width) ? Math::getNumber(data + offset, static_cast<unsigned char>(width)) : 0;
    }
    /// Big-endian two's-complement number of `width` bytes; 0 outside the view.
    int32_t getSignedValue(int offset, int width) const
    {
        return holds(offset, width) ? Math::getSignedNumber(data + offset, static_cast<unsigned char>(width))
                                    : 0;
    }
    /// IEEE single precision, least significant byte first; 0 outside the view.
    double getFloatValue(int offset) const { return holds(offset, 4) ? Math::getFloat(data + offset) : 0.0; }

    const unsigned char* data = nullptr;
    unsigned char length = 0;
};

} // namespace inifiles
