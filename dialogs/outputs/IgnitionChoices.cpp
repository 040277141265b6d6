/*
 * Turns configuration values into what the ignition rows can offer and show. It first collects the
 * output codes taken by the stepper, camshaft, solenoid and other functions, then labels the
 * ignition outputs still free, and finally matches each row's stored value against those labels.
 * The order matters: a row is a conflict or invalid precisely because its code got no label
 * earlier. A code holds the type in its low four bits and the channel above them.
 */
#include "dialogs/outputs/IgnitionChoices.h"

#include "dialogs/outputs/IgnitionOutputModel.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <algorithm>
#include <memory>

namespace {

// Channels above 7 are folded down by 8, except for type 14. Type 6 is shown as a letter: code
// 0x36 has channel 3, and 62 + 3 is 'A'; 0xB6 folds from 11 to 3 and gives 'A' as well.
wxString channelMark(int code)
{
    const int type = code & 15;
    int number = code >> 4;
    if (number > 7 && type != 14)
        number -= 8;
    return type == 6 ? wxString(static_cast<wxChar>(62 + number)) : wxString::Format("%d", number);
}

void addOnce(std::vector<int>& codes, int code)
{
    if (std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(code);
}

} // namespace

IgnitionView buildIgnitionView(const IgnitionInput& in)
{
    IgnitionView view;
    // A missing symbol, or no lookup function at all, returns false and leaves v untouched, so v
    // may be read only after a true result.
    auto value = [&in](const wxString& name, int& v) {
        int raw = 0;
        if (!in.value || !in.value(name, raw))
            return false;
        v = raw & 0xFF;
        return true;
    };
    int v = 0;
    std::vector<int> stepper;
    if (value("iac_type", v) && v == 3)
        for (int i = 1; i <= 4; ++i)
            if (value(wxString::Format("iac_step_seq_%d", i), v))
                stepper.push_back((v * 16 + 0x36) % 256);

    std::vector<int> camshaft;
    if (value("camshaft_out_type", v) && v == 1)
        for (const wxString base : {"vvti_channel", "camshaft_ex_channel"})
        {
            int t = 0;
            int b = 0;
            if (!value(base + "_names", t) || (t != 2 && t != 6) || !value(base + "_bits", b))
                continue;
            // Each camshaft output also takes the next channel, except channel 7, which has none
            // after it. Bits 9 with type 2 fold to channel 1, so codes 18 and 34 are taken.
            const int c = b <= 7 ? b : b - 8;
            const int first = c * 16 + t;
            camshaft.push_back(first > 127 ? first - 128 : first);
            if (c <= 6)
                camshaft.push_back(first + 16 > 127 ? first + 16 - 128 : first + 16);
        }

    std::vector<int> solenoid;
    if (value("iac_dualsol", v) && v == 1)
    {
        int u = 0;
        int w = 0;
        if (!value("iac_sol_channel_names", u))
            view.notes.push_back("Warning: iac_sol_channel_names symbol not found");
        else if (u == 2 || u == 6)
        {
            if (!value("iac_sol_channel_bits_dual", w))
                view.notes.push_back("Warning: iac_sol_channel_bits_dual symbol not found");
            else
            {
                // Yields two neighbouring channels once 128 is taken off: w = 2, u = 6 gives 38
                // and 182, which becomes 54. With w = 7 the pair wraps to channels 0 and 1.
                int a = w <= 6 ? w * 16 + u : w * 16 + u + 16;
                int b = w <= 6 ? w * 16 + u + 0x90 : w * 16 + u - 0x60;
                solenoid.push_back(a > 127 ? a - 128 : a);
                solenoid.push_back(b > 127 ? b - 128 : b);
            }
        }
    }

    int dualValue = 0;
    view.dual = value("ign_out_dual", dualValue) && dualValue != 0;
    // Without this symbol the caller still gets the mode and any notes gathered so far.
    if (!value("ignchmax", view.ignchmax))
        return view;
    view.hasRows = true;

    for (const wxString& name : in.validSymbols)
        if (value(name, v))
            addOnce(view.usedOutputs, v & 0x7F);
    for (int code : solenoid)
        addOnce(view.usedOutputs, code);
    for (int code : camshaft)
        addOnce(view.usedOutputs, code);
    for (int code : stepper)
        addOnce(view.usedOutputs, code);
    auto used = [&view](int code) {
        return std::find(view.usedOutputs.begin(), view.usedOutputs.end(), code) != view.usedOutputs.end();
    };

    const std::vector<int> outputs = OutputChannelSQL::getIgnitionOutputs(view.dual);
    if (!view.dual)
    {
        for (int code : outputs)
        {
            if (used(code))
                continue;
            std::unique_ptr<OutputType> r = OutputChannelSQL::getOutputType(static_cast<unsigned char>(code));
            if (!r)
                continue;
            const wxString label = r->m_title + " " + channelMark(code) + " (" + r->m_current + "A) " +
                                   r->m_type + wxString::Format(", EC%d", r->m_connectorType) + " pin " +
                                   r->m_pin;
            view.labels.Add(label);
            view.labelToCode[label] = code;
            view.codeToLabel[code] = label;
        }
    }
    else
    {
        // Dual outputs come as consecutive pairs, and a pair is offered only if neither half is
        // taken.
        for (size_t i = 0; i + 1 < outputs.size(); i += 2)
        {
            const int first = outputs[i];
            const int second = outputs[i + 1];
            if (used(first) || used(second))
                continue;
            auto f = OutputChannelSQL::getOutputType(static_cast<unsigned char>(first));
            auto s = OutputChannelSQL::getOutputType(static_cast<unsigned char>(second));
            if (!f || !s)
                continue;
            const wxString label = f->m_title + " " + channelMark(second) + "+" + channelMark(first) + " (" +
                                   f->m_current + "A) " + f->m_type +
                                   wxString::Format(", EC%d ", f->m_connectorType) + " pin " + s->m_pin +
                                   ", " + f->m_pin;
            view.labels.Add(label);
            view.labelToCode[label] = first * 256 + second;
            // Keyed by the first code alone, since a row's stored value maps to a single code
            // below.
            view.codeToLabel[first] = label;
        }
    }
    view.labels.Sort();

    for (int r = 0; r < 8; ++r)
    {
        const int k = IgnitionOutputModel::ROW_INDICES[r];
        IgnitionRowView& row = view.rows[r];
        row.inUse = view.ignchmax >= k;
        int stored = 0;
        if (!value(IgnitionOutputModel::tableSymbol(view.dual, k), stored))
            continue;
        row.present = true;
        row.codeText = wxString::Format("%02x", stored);
        unsigned char type = 0;
        unsigned char channel = 0;
        // Stays -1 when the stored value has no mapping.
        int code = -1;
        if (OutputChannelSQL::getIgnitionMapping(view.dual, static_cast<unsigned char>(stored), type,
                                                 channel))
        {
            code = channel * 16 + type;
            auto found = view.codeToLabel.find(code);
            if (found != view.codeToLabel.end())
                row.shown = found->second;
        }
        if (!row.shown.empty())
            continue;
        // Reached when no offered label fits. A valid type means a real output that is not on
        // offer, for instance because another function uses it; otherwise the value is invalid.
        if (OutputChannelSQL::isValidType(code))
        {
            row.shown = str_conflict_value;
            row.conflict = true;
        }
        else
        {
            row.shown = str_invalid_value;
            row.invalid = true;
        }
    }
    return view;
}
