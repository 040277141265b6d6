// Page packets from a trigger-frame read answer: an SRAM page answer cut as the memory-layout
// descriptor lays the page out, and an EEPROM answer's block cut as the page it was read for (or packed
// into the EEPROM configuration table where the descriptor does not lay that page out).
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "comm/packets/VEZAPacket.h"

class VEZADescriptor;

class VEZAPacketFactoryI
{
public:
    virtual ~VEZAPacketFactoryI() = default;
    /// The packets of one read answer for the program page `pageNo`, on the heap; the caller deletes them.
    virtual VEZAPacketList create(const TriggerFrameEx* frame, int pageNo) = 0;
};

class VEZAPacketFactory : public VEZAPacketFactoryI
{
public:
    /// Data bytes of an EEPROM page answer (the address byte and the type follow them).
    static constexpr int EEPROM_PAGE_BYTES = 64;

    /// The descriptor is not owned and must outlive the factory.
    explicit VEZAPacketFactory(VEZADescriptor* descriptor) : m_descriptor(descriptor) {}
    VEZAPacketList create(const TriggerFrameEx* frame, int pageNo) override;

private:
    VEZADescriptor* m_descriptor;
};
