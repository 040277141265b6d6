// Remembered window options.
#include "config/ConfigHashHelper.h"

wxString ConfigHashHelper::ClassNameOf(wxObject* object)
{
    // A null object, or one without class info, gives an empty name, so all such objects share the
    // group "/autosaveddata/".
    const wxClassInfo* info = object ? object->GetClassInfo() : nullptr;
    return info && info->GetClassName() ? wxString(info->GetClassName()) : wxString();
}

bool ConfigHashHelper::SaveValues(const wxString& name, wxVariantHash& values, ConfigBase* config)
{
    if (!config)
        return false;
    // The config stays on this path after the return, so a caller using relative keys afterwards
    // must set its own path again.
    config->setPath("/autosaveddata/" + name);
    for (auto& entry : values)
        config->write(entry.first, entry.second.MakeString());
    config->flush();
    return config->save();
}

bool ConfigHashHelper::SaveValues(wxObject* object, wxVariantHash& values, ConfigBase* config)
{
    return SaveValues(ClassNameOf(object), values, config);
}

void ConfigHashHelper::GetValues(const wxString& name, wxVariantHash& values, ConfigBase* config)
{
    if (!config)
        return;
    config->setPath("/autosaveddata/" + name);
    for (auto& entry : values)
    {
        // Held by reference, so the assignments below change the caller's bag in place.
        wxVariant& value = entry.second;
        const wxString type = value.GetType();
        if (type == "long")
        {
            long number = value.GetLong();
            // `number` is both target and default: a bag holding 5 offers 5 as the fallback for a
            // missing key.
            config->read(entry.first, &number, number);
            value = number;
        }
        else if (type == "double")
        {
            double number = value.GetDouble();
            config->read(entry.first, &number, number);
            value = number;
        }
        else if (type == "bool")
        {
            value = config->read(entry.first, value.GetBool());
        }
        else
        {
            // Any other type goes through text and comes back as a string variant, so a date in
            // the bag is a string afterwards.
            value = config->read(entry.first, value.MakeString());
        }
    }
}

void ConfigHashHelper::GetValues(wxObject* object, wxVariantHash& values, ConfigBase* config)
{
    GetValues(ClassNameOf(object), values, config);
}
