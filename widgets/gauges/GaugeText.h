// Small helpers the single-symbol gauges share: value texts in a descriptor's printf-style format.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

class QUORGaugeDesc;
class WidgetThemeTable;

namespace gaugetext {

/// The value in a printf-style format with one floating conversion. A format that holds no single
/// floating conversion (stored descriptors are user data) gives the value with "%g" instead, so that a
/// stray "%s" or "%n" never reaches the formatter.
wxString FormatValue(const wxString& format, double value);
/// The descriptor's number format applied to the value; "%g" without a descriptor.
wxString FormatValue(const QUORGaugeDesc* desc, double value);

/// A named colour of the theme; the unset colour (all components 0) when the theme lacks it.
wxColour NamedColour(const WidgetThemeTable* theme, const wxString& name);

} // namespace gaugetext
