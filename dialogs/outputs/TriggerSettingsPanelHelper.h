// The arithmetic of the trigger settings: where successive cylinders trigger on the wheel, the tooth
// positions of a revolution, and the values the settings editor derives from them (tooth width,
// distance to the next trigger tooth, teeth sequence and the recommended reference tooth table).
#pragma once

#include <wx/dynarray.h>
#include <wx/string.h>

class TriggerSettingsPanelHelper
{
public:
    /// The tooth positions at which the cylinders trigger, in firing order, starting at `first`; `teeth` is
    /// the number of tooth positions of one revolution. Empty when no cylinder or no position is given or
    /// the step between trigger teeth is below one position.
    static wxArrayInt getTriggerTeethSequence(int cylinders, int teeth, int first, bool reverse);
};

/// The settings the editor's derived values rest on.
struct TriggerWheelSettings
{
    int cylinders = 0;
    /// Teeth as configured: those on a missing-tooth wheel, those of the whole cycle on a coil type.
    int teeth = 0;
    int firstTooth = 0;
    bool missingTooth = false;
    bool missingOne = false;
    bool fullCycleReference = false;
    bool fourMinusOne = false;
};

/// What the editor shows under "Calculated values" and in the reference tooth table box.
struct TriggerCalculation
{
    /// False when the settings give no wheel to calculate on (no cylinder, no tooth position).
    bool ok = false;
    /// Tooth positions of one revolution.
    int positions = 0;
    /// Angular width of one tooth position, degrees.
    double width = 0.0;
    /// Tooth positions to the next trigger tooth.
    int distance = 0;
    /// The highest first trigger tooth the distance slider offers.
    int sliderMax = 0;
    /// The trigger teeth, rising over the revolutions.
    wxArrayInt sequence;
    wxString table;
    wxString rangeText;
};

namespace TriggerSettingsCalc {

/// Tooth positions per revolution: half the teeth on a coil type, the teeth and the gap on a missing-tooth
/// wheel (36 on the 32-tooth ELISE wheel).
int positions(const TriggerWheelSettings& settings);
TriggerCalculation calculate(const TriggerWheelSettings& settings);
/// "6, 34, ..." of the rising sequence; empty for an empty one.
wxString sequenceText(const wxArrayInt& sequence);

} // namespace TriggerSettingsCalc
