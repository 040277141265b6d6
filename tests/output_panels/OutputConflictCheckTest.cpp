// The output channels check as one table: rows and settings in, the shown labels, flags and offered
// choices out.
#include "dialogs/outputs/OutputConflictCheck.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <gtest/gtest.h>

namespace {

// Known outputs: types 0-6 and the AIM type 14 on channels 0-7; bit 7 (inversion) keeps the label.
OutputCheckInput baseInput(std::vector<OutputCheckRow> rows, std::map<wxString, int> values = {})
{
    OutputCheckInput in;
    in.rows = std::move(rows);
    // Walking all 256 byte values gives an inverted code the label of its plain one: 0x95 & 0x7F
    // is 0x15, so both read "Out15".
    for (int code = 0; code < 256; ++code)
    {
        const int type = code & 15;
        wxString label;
        if (type == 15)
            label = str_disabled_value;
        else if (type <= 6)
            label = wxString::Format("Out%02x", code & 0x7F);
        else if (type == 14)
            label = wxString::Format("Aim%d", (code >> 4) & 7);
        // Types 7 to 13 leave the label empty and stay out of the map, which is what makes a code
        // such as 0x09 unknown to the check.
        if (!label.empty())
            in.codeToLabel[code] = label;
    }
    in.allChoices.Add(str_disabled_value);
    // The upper 128 codes would only repeat these labels, and type 15 is already in the list. The
    // count() test has to come first, because operator[] would insert an empty label for an
    // unknown code.
    for (int code = 0; code < 128; ++code)
        if (in.codeToLabel.count(code) && (code & 15) != 15)
            in.allChoices.Add(in.codeToLabel[code]);
    in.allChoices.Add(str_conflict_value);
    in.allChoices.Add(str_invalid_value);
    // The lambda keeps its own copy of the settings, so it stays valid after this function
    // returns. A name that is not in the map returns false and leaves v untouched: that is how a
    // case says a symbol is missing.
    in.value = [values](const wxString& name, int& v) {
        auto found = values.find(name);
        if (found == values.end())
            return false;
        v = found->second;
        return true;
    };
    // Values 0 to 7 map to type 1 on the same channel, or one channel higher when dual: h2d0 = 2
    // gives channel 3, code 0x31. Anything above 7 has no mapping.
    in.ignitionMapping = [](bool dual, unsigned char h2x, unsigned char& type, unsigned char& channel) {
        if (h2x > 7)
            return false;
        type = 1;
        channel = dual ? static_cast<unsigned char>(h2x + 1) : h2x;
        return true;
    };
    return in;
}

bool offers(const OutputCheckRowResult& row, const wxString& label)
{
    // The second argument makes the match case-sensitive, so a label must be spelled exactly as
    // baseInput built it.
    return row.choices.Index(label, true) != wxNOT_FOUND;
}

} // namespace

TEST(OutputConflictCheck, RowsAgainstEachOther)
{
    struct Case
    {
        const char* what;
        int a, b;
        const char* shownA;
        const char* shownB;
    };
    // 0x95 is 0x15 with the inversion bit set, so the two meet on one output. 0x80 against 0x00
    // keeps its bit in the comparison: both rows show "Out00", yet neither conflicts. An invalid
    // row leaves the other one alone.
    const Case cases[] = {
        {"same output twice", 0x23, 0x23, "CONFLICT", "CONFLICT"},
        {"both disabled", 0xFF, 0xFF, "Disabled", "Disabled"},
        {"one inverted", 0x95, 0x15, "CONFLICT", "CONFLICT"},
        {"0x80 is compared unreduced", 0x80, 0x00, "Out00", "Out00"},
        {"unknown type", 0x09, 0x23, "INVALID", "Out23"},
        {"different outputs", 0x12, 0x13, "Out12", "Out13"},
    };
    for (const Case& c : cases)
    {
        const OutputCheckResult r = checkOutputs(baseInput({{"fan_channel", c.a}, {"pump_channel", c.b}}));
        EXPECT_EQ(r.rows[0].shown, c.shownA) << c.what;
        EXPECT_EQ(r.rows[1].shown, c.shownB) << c.what;
        // CONFLICT and INVALID are offered only in a row that is in that state, so equality checks
        // both their presence and their absence.
        for (const OutputCheckRowResult& row : r.rows)
        {
            EXPECT_EQ(offers(row, "CONFLICT"), row.conflict) << c.what;
            EXPECT_EQ(offers(row, "INVALID"), row.invalid) << c.what;
        }
        // Looking at the first row is enough, because in each case either both rows conflict or
        // neither does.
        EXPECT_EQ(r.hasConflict, wxString(c.shownA) == "CONFLICT") << c.what;
    }
}

TEST(OutputConflictCheck, OccupiedOutputsLeaveTheOtherRowsChoices)
{
    const OutputCheckResult r = checkOutputs(baseInput({{"fan_channel", 0x12}, {"pump_channel", 0x13}}));
    EXPECT_FALSE(offers(r.rows[0], "Out13"));
    // A row's own output stays among its choices; only the other row loses it.
    EXPECT_TRUE(offers(r.rows[0], "Out12"));
    EXPECT_FALSE(offers(r.rows[1], "Out12"));
    // The input list runs in code order, with "Disabled" first and "Aim0" between "Out06" and
    // "Out10", so a sorted result shows that the check orders the choices itself.
    EXPECT_TRUE(std::is_sorted(r.rows[0].choices.begin(), r.rows[0].choices.end()));
}

TEST(OutputConflictCheck, SettingsOutsideTheRows)
{
    struct Case
    {
        const char* what;
        std::map<wxString, int> values;
        const char* row;
        int code;
        // Codes the settings occupy, which must be gone from the second row's choices; `conflict`
        // is what the first row must report.
        std::vector<int> taken;
        bool conflict;
    };
    // A code is channel * 16 + type: names 2 with bits 3 is 0x32, and the dual cases also take the
    // next channel, 0x42. On channel 7 only 0x72 is listed. The vvti_channel row may hold 0x32
    // without a conflict, as the setting is its own. Type 15 takes nothing. alternateCyl 2 takes
    // type 0 on channels 0 to 2, and 0xA0 is 0x20 inverted. ignchmax is the highest index read, so
    // 1 covers h20 and h21.
    const Case cases[] = {
        {"stepper", {{"iac_type", 3}, {"iac_step_seq_1", 0}}, "fan_channel", 0x36, {0x36}, true},
        {"stepper inverted", {{"iac_type", 3}, {"iac_step_seq_1", 0}}, "fan_channel", 0xB6, {0x36}, true},
        {"vvti at channel 7",
         {{"camshaft_out_type", 1}, {"vvti_channel_names", 2}, {"vvti_channel_bits", 7}},
         "fan_channel",
         0x72,
         {0x72},
         true},
        {"vvti dual",
         {{"camshaft_out_type", 1}, {"vvti_channel_names", 2}, {"vvti_channel_bits", 3}},
         "fan_channel",
         0x42,
         {0x32, 0x42},
         true},
        {"vvti own row",
         {{"camshaft_out_type", 1}, {"vvti_channel_names", 2}, {"vvti_channel_bits", 3}},
         "vvti_channel",
         0x32,
         {0x42},
         false},
        {"dual solenoid",
         {{"iac_dualsol", 1}, {"iac_sol_channel_names", 1}, {"iac_sol_channel_bits_dual", 2}},
         "fan_channel",
         0x31,
         {0x21, 0x31},
         true},
        {"dual solenoid disabled type",
         {{"iac_dualsol", 1}, {"iac_sol_channel_names", 15}, {"iac_sol_channel_bits_dual", 2}},
         "fan_channel",
         0x21,
         {},
         false},
        {"alternating cylinders", {{"alternateCyl", 2}}, "fan_channel", 0xA0, {0x00, 0x10, 0x20}, true},
        {"single ignition",
         {{"ignchmax", 1}, {"ign_out_dual", 0}, {"h20", 0}, {"h21", 1}},
         "fan_channel",
         0x11,
         {0x01, 0x11},
         true},
        {"dual ignition",
         {{"ignchmax", 0}, {"ign_out_dual", 1}, {"h2d0", 2}},
         "fan_channel",
         0x21,
         {0x21, 0x31},
         true},
        {"ignition symbols missing", {{"ignchmax", 3}, {"ign_out_dual", 0}}, "fan_channel", 0x01, {}, false},
        {"no ignchmax", {{"h20", 0}}, "fan_channel", 0x01, {}, false},
    };
    for (const Case& c : cases)
    {
        // The second row is disabled and occupies nothing, so its choices show what the first row
        // and the settings take.
        const OutputCheckResult r =
            checkOutputs(baseInput({{c.row, c.code}, {"other_channel", 0xFF}}, c.values));
        EXPECT_EQ(r.rows[0].conflict, c.conflict) << c.what;
        for (int code : c.taken)
            EXPECT_FALSE(offers(r.rows[1], wxString::Format("Out%02x", code))) << c.what << " " << code;
        // No case takes 0x05, so finding it proves that the list was filtered and not just
        // emptied, which matters most where `taken` is empty.
        EXPECT_TRUE(offers(r.rows[1], "Out05")) << c.what;
    }
}

TEST(OutputConflictCheck, MissingSolenoidSymbolsAreNotedAndAimChoicesFollowTheDescription)
{
    // iac_dualsol is on but the solenoid symbols are absent: the check must still return a result,
    // with one note.
    OutputCheckInput in = baseInput({{"fan_channel", 0x12}}, {{"iac_dualsol", 1}});
    in.aimAllowed = [](const wxString& symbol) { return symbol != "fan_channel"; };
    const OutputCheckResult r = checkOutputs(in);
    // An assertion that stops the test, since the next line reads notes[0].
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "Warning: iac_sol_channel_names symbol not found!");
    for (const wxString& choice : r.rows[0].choices)
        EXPECT_FALSE(choice.StartsWith("Aim")) << choice;
    // baseInput leaves aimAllowed unset, and without it the Aim outputs are offered.
    EXPECT_TRUE(offers(checkOutputs(baseInput({{"fan_channel", 0x12}})).rows[0], "Aim0"));
}
