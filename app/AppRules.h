// The start-up and event-guard rules of the program object that need no window: the program version
// text, the command line, the program-wide hot keys and
// the text of the error box for an exception that escaped an event handler.
#pragma once

#include "common/Containers.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

/// What the hot-key filter knows of one event.
struct HotKeyEvent
{
    enum Kind
    {
        MENU_COMMAND,
        KEY_DOWN,
        OTHER
    };
    Kind kind = OTHER;
    /// Some window has the keyboard focus.
    bool hasFocus = true;
    /// The focused window is itself a dialog (a control inside one does not count).
    bool focusIsDialog = false;
    bool hasSource = true;
    /// The event comes from a text control or a combo box.
    bool sourceIsText = false;
    /// wxKeyBind::Modifier bits of a key press.
    int modifiers = 0;
    int keyCode = 0;
    /// A menu command whose accelerator is the key that last started the blocker: the key press and the
    /// command are one action.
    bool commandOfBlockingKey = false;
};

/// What a hot key does besides consuming the event.
enum class HotKeyAction
{
    NONE,
    LOAD_LAST_LOG,
    TOGGLE_FULL_SCREEN,
    SHOW_PREFERENCES,
    PREVIOUS_PAGE,
    NEXT_PAGE,
    GAUGE_GROUP_SHOWN,
    NEXT_TABLE
};

struct HotKeyResult
{
    /// -1: process the event normally; 1: no handler sees it.
    int result = -1;
    HotKeyAction action = HotKeyAction::NONE;
    /// The blocker starts (500 ms) with this key.
    bool startBlocker = false;
    /// The key text of a key press that had a name.
    wxString keyText;
};

class AppRules
{
public:
    AppRules() = delete;

    /// How long a handled hot key blocks repeats and the menu command it produced.
    static constexpr int BLOCK_MS = 500;

    /// "QuorDesk 1.5.24 (2014-01-06)".
    static wxString FullVersion();

    /// The options of the command line (argument 0 is the program): "-convert" and "-play" store their
    /// file (empty when absent), "-triggerlog" with a file stores "triggerlog_file" and "start_offline";
    /// anything else stores nothing.
    static StringHash ParseCommandLine(const wxArrayString& args);
    /// The file an option of the command line names; empty when it names none.
    static wxString OptionFile(const StringHash& options);

    /// The command line as texts, from its bytes (`raw`) and the toolkit's conversion of them
    /// (`converted`, which gives an empty text for bytes it cannot decode).
    struct Arguments
    {
        wxArrayString args;
        /// Per argument: empty, or the bytes of one that is no text, escaped ("a\xff.quorlog").
        std::vector<wxString> unreadable;
    };
    /// Each argument is the toolkit's text; one the toolkit could not decode is taken as UTF-8 where it
    /// is UTF-8, and is otherwise left empty with its bytes escaped in `unreadable`, so that a message can
    /// name it. Without `raw` (the bytes cannot be read), the converted texts as they are.
    static Arguments ArgumentsOf(const std::vector<std::string>& raw, const wxArrayString& converted);
    /// Printable ASCII as it is, a backslash doubled, every other byte as "\xNN".
    static wxString EscapedBytes(const std::string& bytes);
    /// The message for a command line whose option names a file that cannot be read as text; empty
    /// when the file argument is readable or absent.
    static wxString UnreadableOptionFile(const Arguments& arguments);

    /// The decision for one event. `fullScreenKey` is the stored key text of the full-screen toggle;
    /// `showGroup` offers a key text to the gauge groups and says whether one was shown for it.
    static HotKeyResult FilterHotKey(const HotKeyEvent& event, bool blockerRunning,
                                     const wxString& fullScreenKey,
                                     const std::function<bool(const wxString&)>& showGroup);

    /// The text of the error box for the exception being handled; `entry` is when the handler was
    /// entered.
    static wxString DescribeException(std::exception_ptr error, const wxDateTime& entry);
};
