/*
 * Recognises the text and raw commands that can be expressed as trigger frames and builds those
 * frames. A text is tried as a test tools command, then as a baud change, then as an EEPROM
 * command, and the first pattern found decides. withoutFrameForm() runs the same translation and
 * discards the frame, so its wording for the user cannot disagree with what createTriggerFrame()
 * accepts.
 */
#include "comm/device/tframe/QuorCommandTranslator.h"

#include "common/Logger.h"

#include <wx/regex.h>

namespace {
// The 0 for other letters is not reached from the text command, whose pattern admits just these
// six.
int testToolsCode(wxChar letter)
{
    switch (letter)
    {
    case 'h':
        return 1;
    case 'n':
        return 2;
    case 'e':
        return 3;
    case 'd':
        return 4;
    case 'a':
        return 5;
    case 'i':
        return 6;
    default:
        return 0;
    }
}
} // namespace

int QuorCommandTranslator::createTriggerFrame(const StringCommand& command, TriggerFrameExPtr& out) const
{
    const wxString& text = command.text;
    // Not anchored, so the command may stand anywhere in the text. The payload reverses the order
    // of the text: "mde05" gives the value 0x05 first, then 3 for the letter e.
    static const wxRegEx testTools("md([deainh])([0-9a-fA-F]{2})", wxRE_ADVANCED);
    if (testTools.Matches(text))
    {
        unsigned long value = 0;
        testTools.GetMatch(text, 2).ToULong(&value, 16);
        const unsigned char payload[2] = {
            static_cast<unsigned char>(value),
            static_cast<unsigned char>(testToolsCode(testTools.GetMatch(text, 1)[0]))};
        out = std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, payload, 2);
        return TEST_TOOLS;
    }
    const int baud = text.Find("mcB");
    if (baud != wxNOT_FOUND)
    {
        const wxString rest = text.Mid(static_cast<size_t>(baud) + 3);
        unsigned long divisor = 0;
        // All that follows "mcB" must be one hexadecimal number: "mcB1A" gives 0x1A, while a
        // trailing letter such as "z" makes the whole command untranslated, without a try at the
        // EEPROM pattern.
        if (rest.empty() || !rest.ToULong(&divisor, 16))
            return NOT_TRANSLATED;
        const unsigned char payload = static_cast<unsigned char>(divisor & 0xFF);
        out = std::make_shared<TriggerFrameEx>(TriggerFrameEx::CHANGE_BAUDRATE_REQUEST, &payload, 1);
        return BAUD_RATE;
    }
    static const wxRegEx eeprom("Manmc([LS])([01])mbye", wxRE_ADVANCED);
    if (eeprom.Matches(text))
    {
        const wxString kind = eeprom.GetMatch(text, 1);
        const wxString which = eeprom.GetMatch(text, 2);
        // L0 gives 1, L1 gives 2, S0 gives 5 and S1 gives 6, so "ManmcS1mbye" sends 6.
        const unsigned char code = kind == "L" ? (which == "0" ? 1 : 2) : (which == "0" ? 5 : 6);
        Logger::logf(LOG_MESSAGE, "cmd = >%s<, cmdType = %s, cfgType = %s", text, kind, which);
        auto frame = std::make_shared<TriggerFrameEx>(TriggerFrameEx::EEPROM_CONTROL_REQUEST, &code, 1);
        Logger::logf(LOG_MESSAGE, "%s", frame->toString());
        out = frame;
        return EEPROM_CONTROL;
    }
    return NOT_TRANSLATED;
}

wxString QuorCommandTranslator::withoutFrameForm(const QuorCommand& command) const
{
    TriggerFrameExPtr frame;
    if (const auto* text = dynamic_cast<const StringCommand*>(&command))
    {
        // A full translation, logging included: asking about an EEPROM command writes its log
        // lines too.
        if (createTriggerFrame(*text, frame) != NOT_TRANSLATED)
            return wxString();
        // The ECU's own menu commands of the MegaTune link, named as the user gives them.
        if (text->text.StartsWith("$MENU:RESET"))
            return "reboot command";
        if (text->text.StartsWith("$MENU:AIM"))
            return "AIM command";
        return "text command (\"" + text->text + "\")";
    }
    if (const auto* raw = dynamic_cast<const RawCommand*>(&command))
    {
        if (createTriggerFrame(*raw, frame) != NOT_TRANSLATED)
            return wxString();
        return "raw bytes other than its test tools' command (\"X\" and two bytes)";
    }
    // Other kinds of command are not judged here, so an empty result does not mean that they have
    // a frame.
    return wxString();
}

int QuorCommandTranslator::createTriggerFrame(const RawCommand& command, TriggerFrameExPtr& out) const
{
    const TxData& bytes = command.bytes;
    // The length is tested first, since bytes 1 and 2 are read below. They pass unchanged,
    // followed by a constant 7; bytes after the third are ignored.
    if (bytes.size < 3 || !bytes.data || bytes.data[0] != 'X')
        return NOT_TRANSLATED;
    const unsigned char payload[3] = {bytes.data[1], bytes.data[2], 7};
    out = std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, payload, 3);
    return TEST_TOOLS;
}
