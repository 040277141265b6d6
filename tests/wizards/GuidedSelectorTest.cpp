// The firmware and patch selector under Xvfb: versions newest first by number, the table variants and the
// patch units each version allows, and what the choice writes for the download.
#include "wizards/guided/FirmwareAndPatchSelectorPanel.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>

namespace {
// The degree sign is spelled as its UTF-8 bytes C2 B0 and decoded by FromUTF8, so the comparison
// with the combo entries depends neither on the encoding of the source nor on the locale.
const wxString selC = wxString::FromUTF8("C\xC2\xB0");
const wxString selF = wxString::FromUTF8("F\xC2\xB0");

// The versions stand out of order, and 1.2.9 beside 1.2.31 tells an order by number from one by
// text. Both kinds of patch have names with and without "_Celsius": the expected units rest on
// that, so dropping a name here can empty a combo in a later test.
const char* const SEL_LIST = R"({"firmwares":[{"version":"1.1.49"},{"version":"1.2.9"},{"version":"1.1.50"},
    {"version":"1.2.31","my_make.16x14":true},{"version":"1.1.55"}],
  "matfactors":["airXfactor_2252_256_Celsius","airXfactor_2252_300_Celsius","airXfactor_1000_256_Celsius",
                "airXfactorptc_aref260_425_Celsius","airXfactor_2252_256"],
  "coolants":["cltfactor_2252_256_Celsius.cclt","cltfactor_3000_256"]})";

wxArrayString selEntries(wxComboBox* combo)
{
    return combo->GetStrings();
}

/// Chooses a radio button as the user's click does.
void selClick(wxRadioButton* button)
{
    // SetValue changes the button without sending an event, so the event is made by hand. It comes
    // second, so that a handler reading the button finds it already chosen.
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

/// Chooses a combo entry as the user's pick does.
void selPick(wxComboBox* combo, const wxString& text)
{
    // The assertion returns from this helper only: after an unknown text the calling test goes on
    // with the old selection and no event is sent.
    ASSERT_TRUE(combo->SetStringSelection(text)) << text;
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetString(text);
    combo->GetEventHandler()->ProcessEvent(event);
}

// The panel belongs to the frame and is given a pointer to `descs`, so the list has to be loaded
// first and has to outlive the frame.
struct SelFixture
{
    explicit SelFixture(const char* json = SEL_LIST)
    {
        // An ASSERT cannot return from a constructor, so a list that does not load is recorded as
        // a failure and the panel is still built.
        EXPECT_TRUE(FirmwareDescJSONLoader::load(wxString::FromUTF8(json), descs));
        frame = new wxFrame(nullptr, wxID_ANY, "selector");
        panel = new FirmwareAndPatchSelectorPanel(frame, wxID_ANY, &descs);
        frame->Show();
    }
    ~SelFixture()
    {
        // Destroy on a top-level window only schedules the deletion. The loop run after it lets
        // that happen while `descs` still exists, as members go after the destructor's body.
        frame->Destroy();
        runEventLoopFor(0);
    }
    // Each call fills a new hash, so a key left from an earlier choice cannot hide that the panel
    // no longer writes it.
    wxVariantHash params() const
    {
        wxVariantHash hash;
        panel->getSelectedParams(hash);
        return hash;
    }
    FirmwaresAndPatchesDescs descs;
    wxFrame* frame = nullptr;
    FirmwareAndPatchSelectorPanel* panel = nullptr;
};
} // namespace

TEST(GuidedSelector, VersionsNewestFirstByNumber)
{
    SelFixture f;
    EXPECT_EQ("1.2.31,1.2.9,1.1.55,1.1.50,1.1.49", wxJoin(selEntries(f.panel->versionCombo()), ','));
    EXPECT_EQ("1.2.31", f.panel->versionCombo()->GetValue());
}

TEST(GuidedSelector, EachVersionOffersItsVariantsAndUnits)
{
    struct Case
    {
        const char* version;
        const char* types;
        wxString airUnit;
        wxString coolantUnit;
    };
    // The two units do not change together: 1.1.50 already takes Celsius for the coolant but still
    // Fahrenheit for the air.
    const Case cases[] = {
        {"1.1.49", "16X14,12X12", selF, selF},
        {"1.1.50", "non-PS2,PS2", selF, selC},
        {"1.1.55", "non-PS2,PS2", selC, selC},
        {"1.2.31", "non-PS2,PS2", selC, selC},
    };
    // One panel goes through all rows, so each pick also has to clear what the version before it
    // had filled in.
    SelFixture f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        selPick(f.panel->versionCombo(), c.version);
        EXPECT_EQ(wxString(c.types), wxJoin(selEntries(f.panel->typeCombo()), ','));
        EXPECT_EQ(0, f.panel->typeCombo()->GetSelection());
        ASSERT_NE(nullptr, f.panel->airPatchMgr()->row());
        ASSERT_NE(nullptr, f.panel->cltPatchMgr()->row());
        EXPECT_EQ(c.airUnit, wxJoin(selEntries(f.panel->airPatchMgr()->row()->tempCombo()), ','));
        EXPECT_EQ(c.coolantUnit, wxJoin(selEntries(f.panel->cltPatchMgr()->row()->tempCombo()), ','));
    }
}

TEST(GuidedSelector, TheChoiceWrittenForTheDownload)
{
    SelFixture f;
    // Both "none": only the version and the table variant.
    wxVariantHash params = f.params();
    // The count shows that no patch key was written, and it comes before the lookups because
    // operator[] can itself add a missing key.
    EXPECT_EQ(2u, params.size());
    EXPECT_EQ("1.2.31", params["version"].GetString());
    EXPECT_TRUE(params["is16"].GetBool());

    selPick(f.panel->typeCombo(), "PS2");
    selClick(f.panel->airPatchMgr()->patchButton());
    PatchUI* air = f.panel->airPatchMgr()->row();
    EXPECT_TRUE(air->isEnabled());
    EXPECT_FALSE(f.panel->cltPatchMgr()->row()->isEnabled()) << "the coolant kind keeps its own choice";
    EXPECT_FALSE(air->tempCombo()->IsEnabled()) << "a single unit offers no choice";
    EXPECT_EQ("NTC,PTC", wxJoin(selEntries(air->sensorTypeCombo()), ','));
    // The NTC names carry RRef and then ARef: 2252_256, 2252_300 and 1000_256 give the RRefs 1000
    // and 2252. The combo starts at 2252 although 1000 is listed first, and only 2252 has the ARef
    // 300 picked below.
    EXPECT_EQ("1000,2252", wxJoin(selEntries(air->rRefCombo()), ','));
    EXPECT_EQ("2252", air->rRefCombo()->GetValue());
    EXPECT_EQ("256,300", wxJoin(selEntries(air->aRefCombo()), ','));
    selPick(air->aRefCombo(), "300");
    params = f.params();
    EXPECT_FALSE(params["is16"].GetBool());
    EXPECT_EQ("airXfactor_2252_300_Celsius", params["matfactors"].GetString());
    EXPECT_TRUE(params.find("coolants") == params.end());

    // A sensor type without the shown RRef selects its first RRef and refills the ARefs.
    selPick(air->sensorTypeCombo(), "PTC");
    // The PTC name has the two values the other way round: in aref260_425 the ARef is 260 and the
    // RRef 425.
    EXPECT_EQ("425", air->rRefCombo()->GetValue());
    EXPECT_EQ("260", wxJoin(selEntries(air->aRefCombo()), ','));
    selClick(f.panel->cltPatchMgr()->patchButton());
    params = f.params();
    EXPECT_EQ("airXfactorptc_aref260_425_Celsius", params["matfactors"].GetString());
    // The name goes out exactly as listed, with its ".cclt" ending, which no combo shows.
    EXPECT_EQ("cltfactor_2252_256_Celsius.cclt", params["coolants"].GetString());

    // Back to "none" for air: no air patch is asked for.
    selClick(f.panel->airPatchMgr()->noneButton());
    EXPECT_FALSE(air->isEnabled());
    params = f.params();
    EXPECT_TRUE(params.find("matfactors") == params.end());
    EXPECT_EQ("cltfactor_2252_256_Celsius.cclt", params["coolants"].GetString());
}

TEST(GuidedSelector, FahrenheitVersionsFindOnlyFahrenheitPatches)
{
    SelFixture f;
    // airXfactor_2252_256 and its Celsius twin share RRef and ARef, so only the unit of 1.1.49
    // decides between them.
    selPick(f.panel->versionCombo(), "1.1.49");
    selClick(f.panel->airPatchMgr()->patchButton());
    selClick(f.panel->cltPatchMgr()->patchButton());
    const wxVariantHash params = f.params();
    EXPECT_EQ("airXfactor_2252_256", params.find("matfactors")->second.GetString());
    EXPECT_EQ("cltfactor_3000_256", params.find("coolants")->second.GetString());
    EXPECT_TRUE(params.find("is16")->second.GetBool()) << "16X14 is the first variant before 1.1.50";
}

TEST(GuidedSelector, AListWithoutPatchesOffersOnlyNone)
{
    // The keys for both patch kinds are absent altogether, which still counts as a list that
    // loads. There is then no row to ask, and the two parameters are the version and the table
    // variant.
    SelFixture f(R"({"firmwares":[{"version":"1.2.31"}]})");
    EXPECT_EQ(nullptr, f.panel->airPatchMgr()->row());
    EXPECT_EQ(nullptr, f.panel->cltPatchMgr()->row());
    EXPECT_TRUE(f.panel->airPatchMgr()->noneButton()->GetValue());
    EXPECT_EQ(2u, f.params().size());
}
