// The layouts in which a simulated ECU answers an EEPROM read (type 245 with a one-byte block in 16-byte
// units, answered by type 117): the bytes from the block, then, as the ECU's firmware chooses, nothing,
// the block as asked, or a two-byte address naming it. Two more layouts no reader can take (a block cut
// short, an address naming another block, as two bytes or as one) try what the program says of an answer
// it cannot understand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

enum class SimEepromAnswer
{
    BYTE_ADDRESS,      ///< 64 bytes, then the byte address of the first, high byte first (00 C0 for block 12)
    LONG_BYTE_ADDRESS, ///< the same with 240 bytes, as a read of a longer stretch
    BLOCK,             ///< 64 bytes, then the block as asked (0C)
    BLOCK_WORD,        ///< 64 bytes, then the block as a word (00 0C)
    PAGE_ADDRESS,      ///< 64 bytes, then the block as an SRAM page address (FF 0C)
    NO_ADDRESS,        ///< 64 bytes and nothing after them
    SHORT_BLOCK,       ///< 16 bytes, then the block: too short to carry a page
    OTHER_BLOCK,       ///< 64 bytes, then the byte address of the block after the one asked for
    OTHER_BLOCK_BYTE   ///< 64 bytes, then the block after the one asked for as one byte (0D for block 12)
};

/// The answer's body without its type byte, from the 4096-byte `eeprom`.
inline std::vector<uint8_t> simEepromAnswerBody(SimEepromAnswer layout, const std::vector<uint8_t>& eeprom,
                                                uint8_t block)
{
    const size_t from = size_t(block) * 16;
    const size_t count = layout == SimEepromAnswer::LONG_BYTE_ADDRESS ? 240
                         : layout == SimEepromAnswer::SHORT_BLOCK     ? 16
                                                                      : 64;
    std::vector<uint8_t> body(eeprom.begin() + long(std::min(from, eeprom.size())),
                              eeprom.begin() + long(std::min(from + count, eeprom.size())));
    switch (layout)
    {
    case SimEepromAnswer::BYTE_ADDRESS:
    case SimEepromAnswer::LONG_BYTE_ADDRESS:
        body.push_back(static_cast<uint8_t>(from >> 8));
        body.push_back(static_cast<uint8_t>(from & 0xFF));
        break;
    case SimEepromAnswer::BLOCK:
    case SimEepromAnswer::SHORT_BLOCK:
        body.push_back(block);
        break;
    case SimEepromAnswer::BLOCK_WORD:
        body.push_back(0x00);
        body.push_back(block);
        break;
    case SimEepromAnswer::PAGE_ADDRESS:
        body.push_back(0xFF);
        body.push_back(block);
        break;
    case SimEepromAnswer::NO_ADDRESS:
        break;
    case SimEepromAnswer::OTHER_BLOCK:
        body.push_back(static_cast<uint8_t>((from + 16) >> 8));
        body.push_back(static_cast<uint8_t>((from + 16) & 0xFF));
        break;
    case SimEepromAnswer::OTHER_BLOCK_BYTE:
        body.push_back(static_cast<uint8_t>(block + 1));
        break;
    }
    return body;
}
