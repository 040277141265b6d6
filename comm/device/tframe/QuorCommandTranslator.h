// The few text and raw commands of the menu and MegaTune modes that have a trigger-frame equivalent
// (test tools, baud change, EEPROM load and save), and where the controller sends the frame.
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "data/QuorCommand.h"

class QuorCommandTranslator
{
public:
    enum HandlerType
    {
        NOT_TRANSLATED = 0,
        TEST_TOOLS = 1,
        EEPROM_CONTROL = 3,
        BAUD_RATE = 4
    };

    /// On success `out` holds the new frame; with NOT_TRANSLATED it is left as it was.
    int createTriggerFrame(const StringCommand& command, TriggerFrameExPtr& out) const;
    int createTriggerFrame(const RawCommand& command, TriggerFrameExPtr& out) const;
    /// What the ECU on this link takes none of, as the user is told it ("reboot command"), when `command`
    /// is a text or raw command without a frame form; empty for one that has one and for every other kind.
    wxString withoutFrameForm(const QuorCommand& command) const;
};
