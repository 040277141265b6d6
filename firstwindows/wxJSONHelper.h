// Property bags to JSON values and JSON arrays to text lists.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <nlohmann/json_fwd.hpp>
#include <wx/arrstr.h>
#include <wx/variant.h>

class wxJSONHelper
{
public:
    /// Each element's text form, in order, when the value is an array; otherwise an empty list.
    template <class List, class Item> static List getAsArray(const nlohmann::json& value);

    /// The value by its variant type: bags become objects, arrays arrays, "Int2IntHash" an object keyed
    /// by the integers, flags, floating-point numbers and integers themselves; anything else its text.
    static nlohmann::json FormatJSON(const wxVariant& value);
    static nlohmann::json FormatJSON(const wxVariantHash& values);
    static nlohmann::json FormatJSON(const wxVariantArray& values);
    static nlohmann::json FormatJSON(const Int2IntHash& values);

    /// The text form of one JSON value: strings as they are, everything else as compact JSON.
    static wxString TextOf(const nlohmann::json& value);
};

template <> wxArrayString wxJSONHelper::getAsArray<wxArrayString, wxString>(const nlohmann::json& value);
