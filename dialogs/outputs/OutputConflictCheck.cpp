/*
 * Works out for each output row which label to show, which choices to offer and whether its code
 * clashes with another use of the same output. It first collects the codes taken by settings
 * outside the rows, then one pass over the rows sets flags and prunes the choice lists, and a last
 * pass turns both into the result. Many of the comparisons treat two codes that differ by 128 as
 * one output. No state is kept between calls; settings are read through the callbacks in the
 * input.
 */
#include "dialogs/outputs/OutputConflictCheck.h"

#include "firmware/config/rules/OutputChannelSQL.h"

#include <algorithm>
#include <set>

namespace {

void removeFirst(wxArrayString& list, const wxString& text)
{
    // labelOf returns an empty text for a code without a label, so callers can pass its result
    // straight in.
    if (text.empty())
        return;
    const int at = list.Index(text, true);
    if (at != wxNOT_FOUND)
        list.RemoveAt(static_cast<size_t>(at));
}

wxString labelOf(const OutputCheckInput& in, int code)
{
    auto found = in.codeToLabel.find(code);
    return found == in.codeToLabel.end() ? wxString() : found->second;
}

// Folds 128 to 0, whereas above128 leaves 128 as it is; the two differ for that code alone, so
// they are not interchangeable.
int above127(int code)
{
    return code > 127 ? code - 128 : code;
}

int above128(int code)
{
    return code > 128 ? code - 128 : code;
}

} // namespace

OutputCheckResult checkOutputs(const OutputCheckInput& in)
{
    // A setting that cannot be read yields false and leaves v untouched, which makes the checks
    // that depend on it drop out. Values are cut to 8 bits, so -1 arrives as 255.
    auto value = [&in](const wxString& name, int& v) {
        int raw = 0;
        if (!in.value || !in.value(name, raw))
            return false;
        v = raw & 0xFF;
        return true;
    };
    const size_t n = in.rows.size();
    OutputCheckResult result;
    result.rows.resize(n);
    // Every row prunes its own copy of the choices.
    std::vector<wxArrayString> lists(n, in.allChoices);
    std::vector<bool> flagged(n, false);

    // Outputs used by settings outside the rows.
    std::vector<int> stepper;
    int v = 0;
    if (value("iac_type", v) && v == 3)
        for (int k = 1; k <= 4; ++k)
            if (value(wxString::Format("iac_step_seq_%d", k), v))
                stepper.push_back((v * 16 + 0x36) & 0xFF);

    int vvti[2] = {-1, -1};
    int cam[2] = {-1, -1};
    if (value("camshaft_out_type", v) && v == 1)
    {
        auto pair = [&](const wxString& base, int out[2]) {
            int t = 0;
            int k = 0;
            if (value(base + "_names", t) && value(base + "_bits", k))
            {
                out[0] = k * 16 + t;
                // The pair is two neighbouring bits of one port: names 2 with bits 3 gives 50 and
                // 66. Bits 7 and 15 have no upper neighbour in their half, so the second code
                // stays -1, meaning unused.
                if (k != 7 && k != 15)
                    out[1] = k * 16 + 16 + t;
            }
            for (int i = 0; i < 2; ++i)
                if (out[i] > 127)
                    out[i] -= 128;
        };
        pair("vvti_channel", vvti);
        pair("camshaft_ex_channel", cam);
    }

    int dualSol[2] = {-1, -1};
    if (value("iac_dualsol", v) && v == 1)
    {
        int t = 0;
        int k = 0;
        if (!value("iac_sol_channel_names", t))
            result.notes.push_back("Warning: iac_sol_channel_names symbol not found!");
        else if (t != 15)
        {
            if (!value("iac_sol_channel_bits_dual", k))
                result.notes.push_back("Warning: iac_sol_channel_bits_dual symbol not found");
            else if (k <= 6)
            {
                dualSol[0] = k * 16 + t;
                dualSol[1] = k * 16 + 0x90 + t;
            }
            else
            {
                dualSol[0] = k * 16 + 16 + t;
                dualSol[1] = k * 16 - 0x60 + t;
            }
        }
    }

    int alternate = -1;
    const bool hasAlternate = value("alternateCyl", alternate);
    // The ignition outputs; a description without them skips this part.
    std::vector<std::pair<int, int>> ignition; // (x1, x2); x1 -1 in single mode
    int ignchmax = 0;
    int dualValue = 0;
    if (value("ignchmax", ignchmax) && value("ign_out_dual", dualValue) && in.ignitionMapping)
    {
        const bool dual = dualValue != 0;
        // The upper bound is included: ignchmax 3 reads four settings, numbered 0 to 3. One that
        // is absent or has no mapping is skipped.
        for (int m = 0; m <= ignchmax; ++m)
        {
            int g = 0;
            unsigned char type = 0;
            unsigned char channel = 0;
            if (!value(wxString::Format(dual ? "h2d%d" : "h2%d", m), g))
                continue;
            if (!in.ignitionMapping(dual, static_cast<unsigned char>(g), type, channel))
                continue;
            if (dual)
                ignition.emplace_back((channel - 1) * 16 + type, channel * 16 + type);
            else
                ignition.emplace_back(-1, channel * 16 + type);
        }
    }

    for (size_t l = 0; l < n; ++l)
    {
        wxArrayString& list = lists[l];
        const wxString& symbol = in.rows[l].symbol;
        const int h = in.rows[l].code & 0xFF;
        if (in.aimAllowed && !in.aimAllowed(symbol))
            for (size_t i = list.size(); i-- > 0;)
                if (list[i].StartsWith("Aim"))
                    list.RemoveAt(i);

        for (int s : stepper)
        {
            if (above127(h) == s)
                flagged[l] = true;
            removeFirst(list, labelOf(in, s));
        }
        auto takenPair = [&](const int pair[2], const wxString& ownRow) {
            if (pair[0] < 0 && pair[1] < 0)
                return;
            // The row that owns the pair is not flagged for holding its own codes.
            if (symbol != ownRow && (h == pair[0] || h == pair[1]))
                flagged[l] = true;
            for (int i = 0; i < 2; ++i)
                if (pair[i] >= 0)
                    removeFirst(list, labelOf(in, pair[i]));
        };
        takenPair(vvti, "vvti_channel");
        takenPair(cam, "camshaft_ex_channel");
        if (dualSol[0] != -1 && dualSol[1] != -1 && symbol != "iac_sol_channel")
        {
            const int d1 = above127(dualSol[0]);
            const int d2 = above127(dualSol[1]);
            if (h == d1 || h == d2)
                flagged[l] = true;
            removeFirst(list, labelOf(in, d1));
            removeFirst(list, labelOf(in, d2));
        }
        if (hasAlternate)
            for (int m = 0; m <= alternate; ++m)
            {
                // The ECU numbers these outputs by the decimal digits read as hex: m then "0".
                long x = 0;
                // With m = 3 the text "30" reads as 0x30 = 48, so rows holding 48 or 176 are
                // flagged and the label of 48 leaves the list.
                wxString::Format("%d0", m).ToLong(&x, 16);
                if (h == x || h == (x ^ 0x80))
                    flagged[l] = true;
                removeFirst(list, labelOf(in, above128(static_cast<int>(x))));
            }
        for (const auto& [x1, x2] : ignition)
        {
            if (x1 < 0)
            {
                if (above128(h) == x2)
                    flagged[l] = true;
                removeFirst(list, labelOf(in, x2));
                continue;
            }
            // The same output in the other half of the code range: 36 becomes 164, and 164 becomes
            // 36.
            const int hf = h <= 128 ? h + 128 : h - 128;
            if (h == x1 || h == x2 || hf == x1 || hf == x2)
                flagged[l] = true;
            removeFirst(list, labelOf(in, above128(x1)));
            removeFirst(list, labelOf(in, above128(x2)));
        }
        for (size_t o = 0; o < n; ++o)
        {
            if (o == l)
                continue;
            const int w = above128(in.rows[o].code & 0xFF);
            // Codes 20 and 148 clash, for instance, and both rows are flagged.
            if ((h <= 128 && w == h) || (h > 128 && w == h - 128))
            {
                flagged[l] = true;
                flagged[o] = true;
            }
        }
        const wxString occupied = labelOf(in, above128(h));
        // The label this row holds is withdrawn from all other rows, earlier ones included. The
        // disabled and conflict texts stay, since several rows may show them at once.
        if (!occupied.empty() && occupied != str_disabled_value && occupied != str_conflict_value)
            for (size_t o = 0; o < n; ++o)
                if (o != l)
                    removeFirst(lists[o], occupied);
    }

    // This needs a pass of its own, because a later row can still flag an earlier one or shorten
    // its list.
    for (size_t r = 0; r < n; ++r)
    {
        const int h = in.rows[r].code & 0xFF;
        OutputCheckRowResult& row = result.rows[r];
        wxArrayString list = lists[r];
        wxString shown;
        // Tested before the flag, so two rows that both hold 15 count as disabled and not as a
        // conflict.
        if ((h & 15) == 15)
            shown = str_disabled_value;
        else if (!flagged[r])
            shown = labelOf(in, h);
        if (!shown.empty())
        {
            removeFirst(list, str_conflict_value);
            removeFirst(list, str_invalid_value);
        }
        else if (!flagged[r])
        {
            shown = str_invalid_value;
            row.invalid = true;
            result.hasInvalid = true;
            removeFirst(list, str_conflict_value);
        }
        else
        {
            shown = str_conflict_value;
            row.conflict = true;
            result.hasConflict = true;
            removeFirst(list, str_invalid_value);
        }
        // The choices end up in text order, not in the order of their codes.
        list.Sort();
        row.choices = list;
        row.shown = shown;
    }
    return result;
}
