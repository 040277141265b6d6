// What the visual trigger settings panel reads from the editor's text boxes and from its recommended
// reference tooth table, and how the table lands in the configuration.
#pragma once
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/string.h>

#include <utility>
#include <vector>

class TriggerSettingsPanel;

namespace TriggerSettingsValues {

/// The configuration symbols the trigger settings editor edits.
const std::vector<wxString>& symbolNames();

/// The editor's values by symbol name, in the order they are stored; none before the editor has built its
/// controls. Without `withCylinders` "nCylinders" is left out.
std::vector<std::pair<wxString, double>> editorValues(const TriggerSettingsPanel& editor,
                                                      bool withCylinders = true);

/// Stores the editor's values into the edited configuration, as far as the description has the symbols;
/// nothing before the editor has built its controls. Without `withCylinders` "nCylinders" is left alone.
void storeEditor(const TriggerSettingsPanel& editor, STDataMgrBase& manager, const SymbolTable& symbols,
                 bool withCylinders = true);

/// A whole text box as a base-10 integer (blanks around it allowed); false for anything else ("12abc",
/// letters, empty), so a typing slip is refused instead of written as a number.
bool parseInteger(const wxString& text, long& value);
/// A whole text box as a real number, read the same in every locale; false for anything else.
bool parseReal(const wxString& text, double& value);

/// The number a text starts with, read the same in every locale ("12abc" gives 12); 0 when it starts with
/// none. For the texts that are read leniently: typed values that are then limited, calculated values.
double leadingReal(const wxString& text);
long leadingInteger(const wxString& text);

/// The numbers of a tooth table text: pieces between commas, trimmed; a piece that is not wholly an
/// integer is dropped.
std::vector<long> parseToothTable(const wxString& text);

/// Writes a reference tooth table: "ignchmax" and "alternateCyl" take cylinderIndex, the "h1%d" series the
/// numbers (a table longer than the series is cut where the series ends). Nothing happens without
/// numbers or, for the series, without "ignchmax". Returns how many table entries were written.
int applyToothTable(STDataMgrBase& manager, const SymbolTable& symbols, const wxString& text,
                    int cylinderIndex);

} // namespace TriggerSettingsValues
