// printf-style formats of one double that come from the ECU description (axis labels, generated values).
// A format with another conversion, or with more than one, would read arguments that were never passed,
// so such a format is replaced by the plain whole-number format before it reaches printf.
#pragma once

#include <wx/string.h>

class LabelFormat
{
public:
    /// The format used in place of an unusable one.
    static const char* const Fallback; // "%.0f"

    /// Exactly one floating conversion ("%f", "%e", "%g", "%a" in either case, "%lf" too) and "%%" for
    /// the rest; field widths and precisions of at most two digits, so one label cannot grow huge.
    static bool isUsable(const wxString& format);
    /// `format` when usable, else the fallback, with a log line naming `owner` and the refused format.
    static wxString checked(const wxString& format, const wxString& owner);
};
