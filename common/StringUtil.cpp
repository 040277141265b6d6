/*
 * Stops at the first character that is no ASCII letter or digit.
 */
#include "common/StringUtil.h"

bool StringUtil::isAlphaNum(const wxString& text)
{
    for (wxUniChar c : text)
    {
        if (!isANum(c))
        {
            return false;
        }
    }
    return true;
}
