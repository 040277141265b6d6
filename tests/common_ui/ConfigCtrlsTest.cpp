// The settings entry controls under a real window: values through the interface, typed combo texts that
// are no choice, the change event of the text field, and deletion through the interface.
#include "common/ui/wxConfigCtrls.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

TEST(ConfigCtrls, ValuesGoThroughTheInterfaceOfEitherKind)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "settings");
    wxArrayString choices;
    choices.Add("COM1");
    choices.Add("COM2");
    auto* combo = new wxConfigComboBox(frame, wxID_ANY, "COM1", wxDefaultPosition, wxDefaultSize, choices);
    auto* text = new wxConfigTextCtrl(frame, wxID_ANY, "19200");
    int changes = 0;
    text->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });

    IConfigCtrl* controls[] = {combo, text};
    EXPECT_TRUE(controls[0]->m_entryPath.empty());
    EXPECT_EQ(controls[0]->getEntryValue(), "COM1");
    EXPECT_EQ(controls[1]->getEntryValue(), "19200");

    controls[0]->setEntryValue("/dev/ttyUSB0");
    EXPECT_EQ(combo->GetValue(), "/dev/ttyUSB0");
    EXPECT_EQ(controls[0]->getEntryValue(), "/dev/ttyUSB0");

    controls[1]->setEntryValue("57600");
    EXPECT_EQ(text->GetValue(), "57600");
    EXPECT_EQ(changes, 1);

    combo->ChangeValue("typed by hand");
    EXPECT_EQ(controls[0]->getEntryValue(), "typed by hand");

    // Deleting through the interface destroys the whole control.
    wxWindow* textWindow = text;
    delete controls[1];
    EXPECT_EQ(frame->GetChildren().IndexOf(textWindow), wxNOT_FOUND);
    frame->Destroy();
}
