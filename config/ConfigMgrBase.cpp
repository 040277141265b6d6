// Number conversions shared by the settings managers.
#include "config/ConfigMgrBase.h"
#include "common/Logger.h"

#include <climits>

// Turns stored setting texts into integers held within the int range, and gives the derived
// managers their common final step of writing the settings file.
int ConfigMgrBase::toInt(const wxString& text, int def)
{
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    {
        // Once value passes INT_MAX, further digits are only counted, so a text of any length
        // cannot overflow the long long: 99999999999 stops growing at 9999999999 and is clamped
        // below.
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    }
    if (digits == 0)
        return def;
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool ConfigMgrBase::persist()
{
    m_config->flush();
    if (m_config->save())
        return true;
    Logger::log(0, "settings could not be saved; the file keeps its previous content");
    return false;
}
