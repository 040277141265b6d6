// The simulated k7 ECU in trigger-frame mode answers a read of a plain SRAM address (the developer's SRAM
// reader asks so) with the bytes asked for and the address, as the trigger-frame ECU does, and not with the
// unknown-command error.
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimTriggerFrameEcu.h"

#include <gtest/gtest.h>

TEST(SimK7EcuSramRead, AReadAtAnAddressGetsItsBytesAndTheAddress)
{
    const struct
    {
        uint8_t count, high, low;
        std::vector<uint8_t> data;
    } cases[] = {
        {16,
         0x01,
         0x20,
         {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F}},
        {4, 0xFF, 0xFE, {0xFE, 0xFF, 0x00, 0x01}},
        {1, 0x7E, 0x7D, {0x7D}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.high) << ":" << int(c.low));
        SimK7Ecu ecu;
        ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
        const SimTriggerFrameEcu::Bytes request = SimTriggerFrameEcu::wire({c.count, c.high, c.low, 0xF4});
        std::vector<unsigned char> out = ecu.receive(request.data(), request.size());
        SimTriggerFrameEcu::Bytes body = c.data;
        body.insert(body.end(), {c.high, c.low, 0x74});
        EXPECT_EQ(SimTriggerFrameEcu::Bytes(out.begin(), out.end()), SimTriggerFrameEcu::wire(body));
    }
}
