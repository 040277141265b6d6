/*
 * Judges a number format in two passes: CSVConverter::isSafeFormat() decides on the conversions,
 * then a scan limits the digits of width and precision. checked() acts on that verdict and logs a
 * refusal before it returns the fallback.
 */
#include "common/LabelFormat.h"

#include "common/Descriptors.h"
#include "common/Logger.h"

const char* const LabelFormat::Fallback = "%.0f";

namespace {
/// Skips the digits at `i`; false when there are more than two.
bool shortNumber(const wxString& format, size_t& i)
{
    size_t count = 0;
    while (i < format.length() && format[i] >= '0' && format[i] <= '9')
    {
        ++i;
        ++count;
    }
    return count <= 2;
}
} // namespace

bool LabelFormat::isUsable(const wxString& format)
{
    if (!CSVConverter::isSafeFormat(format, false))
        return false;
    for (size_t i = 0; i < format.length(); ++i)
    {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.length() && format[i] == '%')
            continue;
        // Leading zeros go as flags and are not counted: "%08.3f" counts one digit for the width
        // and one for the precision and passes, "%0100f" counts three and is refused.
        while (i < format.length() && wxString("-+ #0").Find(format[i]) != wxNOT_FOUND)
            ++i;
        if (!shortNumber(format, i))
            return false;
        if (i < format.length() && format[i] == '.')
        {
            ++i;
            if (!shortNumber(format, i))
                return false;
        }
    }
    return true;
}

wxString LabelFormat::checked(const wxString& format, const wxString& owner)
{
    if (isUsable(format))
        return format;
    Logger::log(LOG_MESSAGE, owner + " - unusable number format '" + format + "', " + Fallback + " used");
    return Fallback;
}
