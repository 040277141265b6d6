// What the main window's device-event handlers ask of the user: the ECU name and folder prompts, the
// changed-configuration question, the boot and trigger-frame mode questions and the short pop-up
// notices. Each is a replaceable function, so a test answers the questions and records the notices.
#pragma once

#include "dialogs/device/PromptAnswers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

class FirmwareInfo;
class wxWindow;

/// What the changed-configuration question is about: the tables (and settings) holding a difference
/// between the edited copy and the ECU, split by whether the user changed them.
struct ConfigChanges
{
    /// Changed by the user: writing them is what the user asked for.
    wxArrayString userTables;
    /// Differ without the user having changed them (a log's or a file's configuration viewed meanwhile,
    /// or the ECU changed elsewhere): writing would overwrite the ECU's with them.
    wxArrayString otherTables;
    /// Some of the user's tables also hold differences the user did not make.
    bool userTablesHoldOthers = false;
    /// Writing is the preselected answer only when it changes nothing the user did not touch.
    bool writePreselected() const
    {
        return otherTables.empty() && !userTablesHoldOthers && !userTables.empty();
    }
};

struct DeviceEventServices
{
    /// A text prompt; false when the user cancelled (the answer is then empty).
    std::function<bool(wxWindow* parent, const wxString& message, const wxString& caption, wxString& answer)>
        askText;
    /// A single choice among `choices`; the chosen index, -1 when cancelled.
    std::function<int(wxWindow* parent, const wxString& message, const wxString& caption,
                      const wxArrayString& choices)>
        chooseOne;
    /// The question put when the edited configuration differs from the ECU's: write the edits, take the
    /// ECU's configuration, or the question was closed without an answer.
    std::function<DifferentConfigAnswer(wxWindow* parent, const ConfigChanges& changes)> differentConfig;
    /// The ECU came up in boot mode: stay in it, leave it, or the question was closed.
    std::function<ModeAnswer(wxWindow* parent, const FirmwareInfo& info)> bootMode;
    /// The ECU came up in trigger-frame mode: only leaving it does something.
    std::function<ModeAnswer(wxWindow* parent)> triggerFrameMode;
    /// A short pop-up notice (`html` may hold links); `warning` picks the warning look.
    std::function<void(const wxString& title, const wxString& html, bool warning, int shownMs)> notify;

    /// The installed services; each empty member falls back to the real one.
    static DeviceEventServices& get();

    /// Replaces the services for its lifetime (tests).
    class Scope
    {
    public:
        explicit Scope(DeviceEventServices services);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DeviceEventServices* m_previous;
    };
};
