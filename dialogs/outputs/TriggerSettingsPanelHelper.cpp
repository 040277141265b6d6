/*
 * Turns wheel settings into the numbers and texts of the editor. calculate takes the positions of
 * one revolution, has getTriggerTeethSequence list the wrapped trigger positions, unwraps them
 * into a rising sequence and builds the tooth table from the offsets to its first entry. The
 * functions share no state.
 */
#include "dialogs/outputs/TriggerSettingsPanelHelper.h"

wxArrayInt TriggerSettingsPanelHelper::getTriggerTeethSequence(int cylinders, int teeth, int first,
                                                               bool reverse)
{
    wxArrayInt result;
    // A count below one would divide by zero or step backwards for ever.
    if (cylinders < 1 || teeth < 1)
        return result;
    const int step = (2 * teeth) / cylinders;
    if (step == 0)
        return result;
    result.Add(first);
    // An odd count is walked over two revolutions, an even one over a single one. On 60 positions
    // from 0, three cylinders step by 40 and give 0, 40, 20; four step by 30 and give 0, 30.
    const int end = first + ((cylinders % 2) != 0 ? teeth * 2 : teeth);
    for (int a = first + step; a < end; a += step)
    {
        if (reverse)
        {
            int position = teeth - a;
            if (position < 0)
                position += teeth;
            result.Add(position);
        }
        else
            result.Add(a < teeth ? a : a - teeth);
    }
    return result;
}

namespace TriggerSettingsCalc {

int positions(const TriggerWheelSettings& s)
{
    if (!s.missingTooth)
        return s.teeth / 2;
    if (!s.missingOne)
        return s.teeth + 2;
    return s.teeth == 32 ? 36 : s.teeth + 1;
}

wxString sequenceText(const wxArrayInt& sequence)
{
    wxString text;
    for (int entry : sequence)
        text += wxString::Format("%d, ", entry);
    if (!text.empty())
        text.RemoveLast(2);
    return text;
}

TriggerCalculation calculate(const TriggerWheelSettings& s)
{
    TriggerCalculation c;
    c.positions = positions(s);
    if (s.cylinders < 1 || c.positions < 1)
        return c;
    c.ok = true;
    const int p = c.positions;
    c.width = 360.0 / p;
    c.distance = (2 * p) / s.cylinders;
    c.sliderMax = c.distance - (!s.missingTooth ? 1 : s.missingOne ? 2 : 3);
    if (c.sliderMax < 0)
        c.sliderMax = 0;

    const wxArrayInt raw =
        TriggerSettingsPanelHelper::getTriggerTeethSequence(s.cylinders, p, s.firstTooth, false);
    for (size_t i = 0; i < raw.size(); ++i)
    {
        int entry = raw[i];
        // Undoes the wrap: 0, 40, 20 on 60 positions becomes 0, 40, 80.
        if (i > 0 && entry < c.sequence.Last())
            entry += p;
        c.sequence.Add(entry);
    }

    std::vector<int> r;
    for (int entry : c.sequence)
        r.push_back(entry - c.sequence[0]);
    // The second revolution repeats the first p higher: 0, 30 becomes 0, 30, 60, 90. The count is
    // taken beforehand because the loop grows r.
    if (!r.empty() && static_cast<int>(r.size()) < s.cylinders)
    {
        const size_t count = r.size();
        for (size_t i = 0; i < count; ++i)
            r.push_back(r[i] + p);
    }
    if (!r.empty())
    {
        // After the first entry the offsets run backwards: 0, 30, 60, 90 gives 0, 90, 60, 30, or
        // 0, 30, 0, 30 when reduce folds the second revolution onto the first.
        const bool reduce = !s.fullCycleReference && s.missingTooth;
        c.table = wxString::Format("%d", r[0]);
        for (size_t i = r.size() - 1; i >= 1; --i)
            c.table += wxString::Format(", %d", reduce && r[i] >= p ? r[i] - p : r[i]);
        c.rangeText = wxString::Format("(h10 -> h1%d)", static_cast<int>(r.size()) - 1);
    }
    if (s.fourMinusOne)
        c.table = "0, 6, 4, 2";
    return c;
}

} // namespace TriggerSettingsCalc
