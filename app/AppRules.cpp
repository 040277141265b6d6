/*
 * Decides, without touching a window, what the program does with its command line, its hot keys
 * and an escaped exception. The functions keep no state and hand their result back for the caller
 * to act on. For the command line, ArgumentsOf comes first and repairs the texts; ParseCommandLine
 * then turns them into options, from which OptionFile picks the file, while UnreadableOptionFile
 * explains a file name that could not be decoded. FilterHotKey must be told whether the blocker is
 * running, because it only asks for a start and cannot see the timer.
 */
#include "app/AppRules.h"

#include "common/QuorException.h"
#include "common/TextChars.h"
#include "common/Version.h"
#include "hotkeys/KeyBind.h"

#include <wx/defs.h>
#include <wx/wxsqlite3.h>

#include <algorithm>

wxString AppRules::FullVersion()
{
    return QuorVersion::FullText();
}

StringHash AppRules::ParseCommandLine(const wxArrayString& args)
{
    StringHash options;
    if (args.size() < 2)
        return options;
    // Only the first two arguments after the program name count, so an option placed later is
    // ignored.
    const wxString& option = args[1];
    const bool hasValue = args.size() > 2;
    const wxString value = hasValue ? args[2] : wxString();
    if (option == "-convert")
        options["-convert"] = value;
    else if (option == "-play")
        options["-play"] = value;
    else if (option == "-triggerlog" && hasValue)
    {
        options["triggerlog_file"] = value;
        options["start_offline"] = "";
    }
    return options;
}

// The byte is read as unsigned, because a signed char of 0xFF would be negative and print as more
// than two digits. Doubling the backslash keeps the result unambiguous: a lone byte 0xFF becomes
// \xff, while a name that really contains those four characters becomes \\xff.
wxString AppRules::EscapedBytes(const std::string& bytes)
{
    wxString text;
    for (const unsigned char byte : bytes)
    {
        if (byte == '\\')
            text += "\\\\";
        else if (byte >= 0x20 && byte < 0x7F)
            text += wxUniChar(byte);
        else
            text += wxString::Format("\\x%02x", byte);
    }
    return text;
}

AppRules::Arguments AppRules::ArgumentsOf(const std::vector<std::string>& raw, const wxArrayString& converted)
{
    Arguments result;
    result.args = converted;
    result.unreadable.assign(converted.size(), wxString());
    // Writes to slot i of the result, so both lists must already have that slot. An empty UTF-8
    // conversion counts as failure, and then the text stays empty and only the escaped bytes are
    // kept.
    const auto fromBytes = [&](size_t i, const std::string& bytes) {
        const wxString utf8 = TextChars::fromUtf8(bytes);
        if (!utf8.empty())
            result.args[i] = utf8;
        else
            result.unreadable[i] = EscapedBytes(bytes);
    };
    // With equal counts nothing has moved, so only an empty text whose bytes are not empty needs a
    // second attempt.
    if (raw.size() == converted.size())
    {
        for (size_t i = 0; i < raw.size(); ++i)
            if (converted[i].empty() && !raw[i].empty())
                fromBytes(i, raw[i]);
        return result;
    }
    // The toolkit leaves out an argument its conversion (the locale's) cannot decode, so the others move
    // up: each argument the locale cannot decode is put back in its place. When those do not account for
    // the difference, the toolkit took options of its own (--sync, --display ...): its texts as they are.
    const size_t undecodable = static_cast<size_t>(std::count_if(
        raw.begin(), raw.end(), [](const std::string& bytes) { return !wxConvLocal.cMB2WC(bytes.c_str()); }));
    // An empty raw list ends here too, leaving the converted texts untouched. Example for going
    // on: three raw arguments, the last being a\xff.quorlog in a UTF-8 locale, and two converted
    // ones; one is undecodable, 3 - 1 equals 2, and the third slot is rebuilt below.
    if (raw.size() < converted.size() || raw.size() - undecodable != converted.size())
        return result;
    result.args.clear();
    result.unreadable.assign(raw.size(), wxString());
    size_t next = 0;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const bool decodes = bool(wxConvLocal.cMB2WC(raw[i].c_str()));
        if (decodes && next < converted.size())
        {
            result.args.Add(converted[next++]);
            continue;
        }
        // The empty slot has to be added before fromBytes indexes it.
        result.args.Add(wxString());
        fromBytes(i, raw[i]);
    }
    if (next != converted.size())
    {
        // The bytes do not line up with what the toolkit kept: its texts as they are.
        result.args = converted;
        result.unreadable.assign(converted.size(), wxString());
    }
    return result;
}

wxString AppRules::UnreadableOptionFile(const Arguments& arguments)
{
    // Both lists are indexed at 2 below, so both lengths are checked.
    if (arguments.args.size() < 3 || arguments.unreadable.size() < 3 || arguments.unreadable[2].empty())
        return wxString();
    // The parser serves only to tell whether the first argument is an option that takes a file.
    // The unreadable argument is empty text here but still counts as a value, since the parser
    // goes by the number of arguments; so -triggerlog is recognised as well.
    const StringHash options = ParseCommandLine(arguments.args);
    if (options.empty())
        return wxString();
    return "The file name given after \"" + arguments.args[1] + "\" cannot be read as text: \"" +
           arguments.unreadable[2] + "\". Rename the file, or open it from the program.";
}

wxString AppRules::OptionFile(const StringHash& options)
{
    // The parser stores at most one of these keys, so their order does not matter for its results.
    for (const char* key : {"-convert", "-play", "triggerlog_file"})
    {
        const auto found = options.find(key);
        if (found != options.end())
            return found->second;
    }
    return wxString();
}

HotKeyResult AppRules::FilterHotKey(const HotKeyEvent& e, bool blockerRunning, const wxString& fullScreenKey,
                                    const std::function<bool(const wxString&)>& showGroup)
{
    HotKeyResult r;
    if (!e.hasFocus || e.focusIsDialog)
        return r;
    if (!e.hasSource || e.sourceIsText)
        return r;
    if (e.kind == HotKeyEvent::MENU_COMMAND)
    {
        // Only the command the handled key itself produced is the same action twice; a click or another
        // key's command within the same half second is the user's next action.
        if (blockerRunning && e.commandOfBlockingKey)
            r.result = 1;
        return r;
    }
    if (e.kind != HotKeyEvent::KEY_DOWN)
        return r;
    const int m = e.modifiers;
    // A key without a modifier is never a hot key here, so a full-screen key stored without one
    // cannot match. Pressing Alt by itself is left alone too.
    if (!(m & (wxKeyBind::ALT | wxKeyBind::CTRL | wxKeyBind::SHIFT)) || e.keyCode == WXK_ALT)
        return r;
    const wxString name = wxKeyBind::KeyCodeToString(e.keyCode);
    if (name.empty())
        return r;
    r.keyText = wxKeyBind::KeyModifierToString(m) + name;
    // Takes the event away from the other handlers in either case. With lookAtBlocker set, a press
    // during the blocking time is swallowed with no action and without restarting the blocker;
    // otherwise the action is reported again on each press.
    auto consume = [&](HotKeyAction action, bool lookAtBlocker) {
        r.result = 1;
        if (lookAtBlocker && blockerRunning)
            return r;
        r.action = action;
        r.startBlocker = true;
        return r;
    };
    if ((m & wxKeyBind::ALT) && (e.keyCode & 0xff) == '0')
        return consume(HotKeyAction::LOAD_LAST_LOG, false);
    if (r.keyText == fullScreenKey)
        return consume(HotKeyAction::TOGGLE_FULL_SCREEN, true);
    if ((m & wxKeyBind::CTRL) && e.keyCode == WXK_F1)
        return consume(HotKeyAction::SHOW_PREFERENCES, false);
    // Tested before Shift+Tab, and Shift only chooses the direction.
    if ((m & wxKeyBind::CTRL) && e.keyCode == WXK_TAB)
        return consume((m & wxKeyBind::SHIFT) ? HotKeyAction::PREVIOUS_PAGE : HotKeyAction::NEXT_PAGE, true);
    // The group is offered the key even while the blocker runs, but a running blocker is not
    // restarted, so holding the key does not prolong the blocking time.
    if (showGroup && showGroup(r.keyText))
    {
        r.result = 1;
        r.action = HotKeyAction::GAUGE_GROUP_SHOWN;
        r.startBlocker = !blockerRunning;
        return r;
    }
    // The first press keeps result at -1, so normal processing continues alongside the action;
    // only repeats during the blocking time are consumed.
    if (r.keyText == "Shift+Tab")
    {
        if (blockerRunning)
        {
            r.result = 1;
            return r;
        }
        r.action = HotKeyAction::NEXT_TABLE;
        r.startBlocker = true;
        return r;
    }
    return r;
}

namespace {
wxString isoStamp(const wxDateTime& t)
{
    return t.FormatISODate() + " " + t.FormatISOTime();
}
} // namespace

// The pointer must not be null, as rethrowing a null one is undefined. Rethrowing lets the
// handlers sort the exception by type. A program exception reports its own time stamp, the other
// two kinds the time the handler was entered.
wxString AppRules::DescribeException(std::exception_ptr error, const wxDateTime& entry)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const wxSQLite3Exception& e)
    {
        const int code = e.GetErrorCode();
        return "SQLite exception caught.\n\nError message: " + e.GetMessage() +
               wxString::Format("\nErrorcode:%d", code) +
               "\nErrorCodeAsString:" + wxSQLite3Exception::ErrorCodeAsString(code) +
               "\nCaught time: " + isoStamp(entry);
    }
    catch (const QuorExceptionBase& e)
    {
        return "Exception caught.\n\n" + e.toString() + "\nCaught time: " + isoStamp(e.GetTimeStamp());
    }
    catch (...)
    {
        return "Unhandled unknown exception caught.\nTime:" + isoStamp(entry);
    }
}
