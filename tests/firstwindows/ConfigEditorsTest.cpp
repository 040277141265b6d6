// The key/value editors over a real settings file: the keys of the group or its default, session
// notifications, and Save into the session group even of values shown from the default.
#include "firstwindows/ConfigEditors.h"

#include "config/ConfigFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
const char* kSettings = "[defaultparams]\na=1\nb=2\nc=3\n"
                        "[sessions/S1/params]\na=10\nc=30\n"
                        "[sessions/S2/params]\nb=22\n";

std::vector<std::pair<wxString, wxString>> shown(ConfigEditPanel* panel)
{
    std::vector<std::pair<wxString, wxString>> out;
    for (size_t i = 0; i < panel->GetLabels().size(); ++i)
        out.emplace_back(panel->GetLabels()[i]->GetLabel(), panel->GetFields()[i]->GetValue());
    return out;
}

void choose(SessionSelectPanel* panel, const wxString& session)
{
    panel->GetComboBox()->ChangeValue(session);
    wxCommandEvent chosen(wxEVT_COMBOBOX, SessionSelectPanel::idComboBox);
    chosen.SetEventObject(panel->GetComboBox());
    panel->GetComboBox()->GetEventHandler()->ProcessEvent(chosen);
}

void save(ConfigEditPanel* panel)
{
    wxCommandEvent click(wxEVT_BUTTON, ConfigEditPanel::ID_saveButton);
    panel->GetEventHandler()->ProcessEvent(click);
}
} // namespace

TEST(ConfigEditFrame, SessionsShowTheirValuesAndSaveIntoTheirGroup)
{
    TempDir tmp;
    ConfigFile config(tmp.write("v7azu.cfg", kSettings));
    config.setPath("/elsewhere");
    auto* frame = new ConfigEditFrame(&config, nullptr, wxID_ANY, "Parameters");
    ConfigEditPanel* editor = frame->GetEditPanel();
    using Shown = std::vector<std::pair<wxString, wxString>>;
    EXPECT_EQ(shown(editor), (Shown{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(config.getPath(), "/elsewhere");

    struct Case
    {
        const char* session;
        Shown expected;
    };
    const Case cases[] = {
        // The key set stays; a key the session lacks shows empty.
        {"S1", {{"a", "10"}, {"b", ""}, {"c", "30"}}},
        {"S2", {{"a", ""}, {"b", "22"}, {"c", ""}}},
        // An empty session group shows the defaults.
        {"New", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.session);
        choose(frame->GetSessionPanel(), c.session);
        EXPECT_EQ(editor->GetGroup(), wxString("/sessions/") + c.session + "/params/");
        EXPECT_EQ(shown(editor), c.expected);
        EXPECT_EQ(config.getPath(), "/elsewhere");
    }

    // The first Save of a new session copies what it shows into the session's own group, on disk.
    editor->GetFields()[1]->ChangeValue("7");
    save(editor);
    ConfigFile reread(tmp.file("v7azu.cfg"));
    EXPECT_EQ(reread.getValue("/sessions/New/params/", "a", "?"), "1");
    EXPECT_EQ(reread.getValue("/sessions/New/params/", "b", "?"), "7");
    EXPECT_EQ(reread.getValue("/defaultparams/", "b", "?"), "2");
    frame->Destroy();
}

TEST(ConfigEditPanel, EmptyGroupAndDefaultShowNoFields)
{
    TempDir tmp;
    ConfigFile config(tmp.file("empty.cfg"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "x");
    auto* panel = new ConfigEditPanel(frame, wxID_ANY, "/params", &config, "/g/", "/d/", "/params/");
    EXPECT_TRUE(panel->GetLabels().empty());
    save(panel);
    frame->Destroy();
}
