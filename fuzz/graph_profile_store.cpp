// Fills a fresh pair of graph profile databases (descriptors and themes) with rows chosen by the input
// (typed values, NULLs, bad ids, long texts; see FuzzStores.h), then loads them, saves every profile and
// theme twice and loads again: no crash, the second save adds no row, and a load after the second save
// reads what the load after the first one read. The same rows go into the store of the multi-symbol gauge
// profiles (differential and columns gauges), whose every profile is then found by its id and its name.
#include "common/DirHelper.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"

#include <wx/filefn.h>
#include <wx/wxsqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

namespace {

std::string describe(MultiGraphDescManager& store)
{
    std::string out;
    auto bag = [&out](const wxVariantHash& values) {
        std::map<wxString, wxString> sorted;
        for (const auto& v : values)
            sorted[v.first] = v.second.GetType() + ":" + v.second.MakeString();
        for (const auto& v : sorted)
            out += (v.first + "=" + v.second + ";").ToStdString();
        out += "\n";
    };
    for (const auto& desc : store.m_descHash)
    {
        out += "profile " + std::to_string(desc.first) + " " + desc.second->m_title.ToStdString() + "\n";
        for (const MultiGraphDescNode& node : desc.second->m_nodes)
        {
            bag(node.m_props);
            for (const wxVariantHash& entry : node.m_symbols)
                bag(entry);
        }
    }
    for (const auto& theme : store.m_themeHash)
    {
        out += "theme " + std::to_string(theme.first) + "\n";
        for (const auto& value : theme.second->m_values)
            out += (value.first + "=" + theme.second->MakeString(value.first) + ";").ToStdString();
    }
    return out;
}

int rows(const wxString& file)
{
    wxSQLite3Database db;
    db.Open(file);
    int n = 0;
    for (const char* table : {"profiles", "nodes", "symbols", "properties", "tvalues"})
        if (db.TableExists(table))
            n += db.ExecuteScalar(wxString::Format("select count(*) from %s;", table));
    db.Close();
    return n;
}

void saveAll(MultiGraphDescManager& store)
{
    for (const auto& desc : store.m_descHash)
        store.SaveMultiGraphDesc(desc.first);
    for (const auto& theme : store.m_themeHash)
    {
        theme.second->m_changed = true;
        store.SaveMultiGraphTheme(theme.first);
    }
}

/// The multi-symbol profiles of a file filled with the fields: each is found by its id and by its name,
/// and holds only symbol rows of its own.
void multiSymbolProfiles(const wxString& file, const std::vector<std::string>& fields)
{
    if (wxFileExists(file))
        wxRemoveFile(file);
    for (auto create : {CreateDiffGaugeDescMgr, CreateColsGaugeDescMgr})
    {
        try
        {
            {
                std::unique_ptr<MultiSymbolGaugeDescMgr> schema(create()); // makes the file with its tables
                schema->LoadFromFile(file, "fuzz");
            }
            try
            {
                fuzzstores::fillRows(file, fields);
            }
            catch (const wxSQLite3Exception&)
            {
            }
            std::unique_ptr<MultiSymbolGaugeDescMgr> store(create());
            if (!store->LoadFromFile(file, "fuzz"))
                continue;
            for (auto& entry : store->m_profiles)
            {
                MultiSymbolGaugeDesc& profile = entry.second;
                if (profile.GetId() != entry.first || store->GetProfile(entry.first) != &profile ||
                    !store->IsProfileExists(profile.GetName()) ||
                    store->GetProfile(profile.GetName())->GetName() != profile.GetName())
                    abort();
                for (size_t i = 0; i < profile.m_symbols.GetCount(); ++i)
                {
                    const wxVariantHash& row = profile.m_symbols[i];
                    auto owner = row.find("profile_id");
                    if (owner == row.end() || owner->second.GetLong() != entry.first)
                        abort();
                }
                profile.GetSymbol(1);
                profile.GetSymbol("rpm");
                profile.GetPropW("min_value", wxVariant(0.0));
            }
        }
        catch (const wxSQLite3Exception&)
        {
            // A file that cannot be opened or mended is reported to the user by the caller.
        }
        wxRemoveFile(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString folder = [] {
        const wxString made = fuzzfiles::folder("graphprofiles");
        DirHelper::SetPath(DH_CONFIG, made);
        // No default scripts: the rows are the input's alone.
        DirHelper::SetPath(DH_DEFAULT_STATEMENTS, fuzzfiles::folder("graphprofiles-none"));
        return made + "/";
    }();
    const wxString desc = folder + "MultiGraphDesc.db";
    const wxString theme = folder + "MultiGraphTheme.db";
    for (const wxString& file : {desc, theme})
        if (wxFileExists(file))
            wxRemoveFile(file);
    const std::vector<std::string> fields =
        fuzzstores::fields(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        {
            MultiGraphDescManager schema; // makes both files with their tables
            schema.InitMgr(desc, theme);
        }
        const size_t half = fields.size() / 2;
        // A row a table refuses ends that file's filling; the rows before it stay.
        try
        {
            fuzzstores::fillRows(desc, std::vector<std::string>(fields.begin(), fields.begin() + half));
        }
        catch (const wxSQLite3Exception&)
        {
        }
        try
        {
            fuzzstores::fillRows(theme, std::vector<std::string>(fields.begin() + half, fields.end()));
        }
        catch (const wxSQLite3Exception&)
        {
        }

        MultiGraphDescManager store;
        store.InitMgr(desc, theme);
        for (const auto& d : store.m_descHash)
        {
            d.second->GetFirstSymbol();
            d.second->GetLastSymbol();
            d.second->FindBy("rpm", "name", 1L, "id");
        }
        store.GetMultiGraphDesc(12345);
        saveAll(store);
        MultiGraphDescManager first;
        first.InitMgr(desc, theme);
        const int afterFirst = rows(desc) + rows(theme);
        saveAll(store);
        if (rows(desc) + rows(theme) != afterFirst)
            abort();
        MultiGraphDescManager second;
        second.InitMgr(desc, theme);
        if (describe(first) != describe(second))
            abort();
    }
    catch (const wxSQLite3Exception&)
    {
        // A refused row or file is reported; the store stays as it was.
    }
    multiSymbolProfiles(folder + "MultiSymbolGauges.db", fields);
    return 0;
}
