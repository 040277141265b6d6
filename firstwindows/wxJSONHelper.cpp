#include "firstwindows/wxJSONHelper.h"
#include "common/TextChars.h"

#include <nlohmann/json.hpp>

template <> wxArrayString wxJSONHelper::getAsArray<wxArrayString, wxString>(const nlohmann::json& value)
{
    wxArrayString list;
    if (!value.is_array())
        return list;
    for (const nlohmann::json& element : value)
        list.Add(TextOf(element));
    return list;
}

wxString wxJSONHelper::TextOf(const nlohmann::json& value)
{
    if (value.is_string())
        return TextChars::fromUtf8(value.get_ref<const std::string&>());
    // Replacement instead of an exception for invalid UTF-8 the reader let through.
    return TextChars::fromUtf8(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json wxJSONHelper::FormatJSON(const wxVariant& value)
{
    // The variant's own accessors assert on another type, so each branch reads only its own type.
    const wxString type = value.GetType();
    if (type == "wxVariantHash")
        return FormatJSON(wxVariantHash(value));
    if (type == "wxVariantArray")
        return FormatJSON(wxVariantArray(value));
    if (type == "Int2IntHash")
        return FormatJSON(Int2IntHash(value));
    if (type == "bool")
        return value.GetBool();
    if (type == "double")
        return value.GetDouble();
    if (type == "long")
        return value.GetLong();
    return std::string(value.MakeString().utf8_str());
}

nlohmann::json wxJSONHelper::FormatJSON(const wxVariantHash& values)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& entry : values)
        object[std::string(entry.first.utf8_str())] = FormatJSON(entry.second);
    return object;
}

nlohmann::json wxJSONHelper::FormatJSON(const wxVariantArray& values)
{
    nlohmann::json array = nlohmann::json::array();
    for (size_t i = 0; i < values.GetCount(); ++i)
        array.push_back(FormatJSON(values[i]));
    return array;
}

nlohmann::json wxJSONHelper::FormatJSON(const Int2IntHash& values)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& entry : values)
        object[std::string(wxString::Format("%i", entry.first).utf8_str())] = entry.second;
    return object;
}
