#include "dialogs/outputs/TriggerSettingsValues.h"

#include "common/Logger.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <wx/tokenzr.h>

#include <cmath>
#include <locale>
#include <sstream>

namespace TriggerSettingsValues {

namespace {

Symbol* lookUp(const SymbolTable& symbols, const wxString& name)
{
    auto found = symbols.find(name);
    return found == symbols.end() ? nullptr : found->second;
}

} // namespace

bool parseInteger(const wxString& text, long& value)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return !trimmed.empty() && trimmed.ToLong(&value, 10);
}

bool parseReal(const wxString& text, double& value)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return !trimmed.empty() && trimmed.ToCDouble(&value);
}

double leadingReal(const wxString& text)
{
    // As UTF-8: the text may hold a unit ("6.0 °") that the C locale cannot convert.
    std::istringstream in(std::string(text.utf8_str()));
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value) || !std::isfinite(value))
        return 0.0;
    return value;
}

long leadingInteger(const wxString& text)
{
    // As UTF-8: the text may hold a unit ("6.0 °") that the C locale cannot convert.
    std::istringstream in(std::string(text.utf8_str()));
    in.imbue(std::locale::classic());
    long value = 0;
    if (!(in >> value))
        return 0;
    return value;
}

std::vector<long> parseToothTable(const wxString& text)
{
    std::vector<long> numbers;
    const wxArrayString pieces = wxSplit(text, ',', '\0');
    for (const wxString& piece : pieces)
    {
        long value = 0;
        if (parseInteger(piece, value))
            numbers.push_back(value);
    }
    return numbers;
}

int applyToothTable(STDataMgrBase& manager, const SymbolTable& symbols, const wxString& text,
                    int cylinderIndex)
{
    const std::vector<long> numbers = parseToothTable(text);
    if (numbers.empty())
        return 0;
    int written = 0;
    if (Symbol* max = lookUp(symbols, "ignchmax"))
    {
        manager.setModelData(*max, 0, 0, cylinderIndex);
        manager.requestWrite(*max, 0, 0);
        for (size_t j = 0; j < numbers.size(); ++j)
        {
            Symbol* entry = lookUp(symbols, wxString::Format("h1%d", static_cast<int>(j)));
            if (!entry)
            {
                Logger::log(LOG_WARNING, wxString::Format("Trigger settings: the tooth table has %d entries, "
                                                          "the ECU takes %d; the rest is left out",
                                                          static_cast<int>(numbers.size()), written));
                break;
            }
            manager.setModelData(*entry, 0, 0, static_cast<double>(numbers[j]));
            manager.requestWrite(*entry, 0, 0);
            ++written;
        }
    }
    if (Symbol* alternate = lookUp(symbols, "alternateCyl"))
    {
        manager.setModelData(*alternate, 0, 0, cylinderIndex);
        manager.requestWrite(*alternate, 0, 0);
    }
    manager.updateRegisteredViewers();
    return written;
}

const std::vector<wxString>& symbolNames()
{
    static const std::vector<wxString> names = {
        "nCylinders",  "primary_trig1",       "primary_trig_miss",     "primary_trigger_sel", "ign_tdcdelay",
        "tooth_wheel", "trigger_tooth",       "another_trigger_tooth", "tooth_wheel_twidth",  "alternateCyl",
        "ignchmax",    "secondary_trig_bits", "toothrel_missing"};
    return names;
}

std::vector<std::pair<wxString, double>> editorValues(const TriggerSettingsPanel& editor, bool withCylinders)
{
    std::vector<std::pair<wxString, double>> values;
    if (!editor.m_controlsCreated)
        return values;
    // A choice without a selection is left as the configuration holds it: -1 would land as 255.
    auto selection = [&](const wxString& name, wxComboBox* combo) {
        if (combo->GetSelection() != wxNOT_FOUND)
            values.emplace_back(name, combo->GetSelection());
    };
    if (withCylinders)
        selection("nCylinders", editor.m_cylindersCombo);
    selection("primary_trig1", editor.m_triggerTypeCombo);
    selection("primary_trig_miss", editor.m_missingToothCombo);
    // The special type as the configuration holds it or as the user chose it: a value the list has no
    // name for (a bit pattern of the ECU's own) shows no choice and is kept as it is.
    values.emplace_back("primary_trigger_sel", editor.m_specialTriggerType);
    values.emplace_back("ign_tdcdelay", editor.m_tdcDelay);
    values.emplace_back("tooth_wheel", editor.m_teeth);
    values.emplace_back("trigger_tooth", editor.m_firstTooth);
    values.emplace_back("toothrel_missing", editor.m_audiDivider);
    // The derived values follow an edit as calculated, not as their fields round them; settings that give
    // none leave the ECU's.
    if (editor.m_changed && editor.m_derivedDistance >= 0)
        values.emplace_back("another_trigger_tooth", static_cast<double>(editor.m_derivedDistance));
    if (editor.m_changed && editor.m_derivedWidth >= 0)
        values.emplace_back("tooth_wheel_twidth", editor.m_derivedWidth);
    values.emplace_back("secondary_trig_bits", editor.m_secondaryTrigBits);
    return values;
}

void storeEditor(const TriggerSettingsPanel& editor, STDataMgrBase& manager, const SymbolTable& symbols,
                 bool withCylinders)
{
    for (const auto& [name, value] : editorValues(editor, withCylinders))
        if (Symbol* s = lookUp(symbols, name))
            manager.setModelData(*s, 0, 0, value);
}

} // namespace TriggerSettingsValues
