// The log browser's folder listing and search: a folder of 2,000 known logs listed again (one query for
// the known names, no log opened), and a search over 50 device folders of 200 rows each.
#include <benchmark/benchmark.h>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/wxsqlite3.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "filebrowser/FileOpenSQL.h"
#include "filebrowser/FileSearch.h"

namespace {
std::string header()
{
    std::string text = "BlockSize=64\nVersion=1.2.23\n";
    text.resize(512, '\n');
    return text;
}

wxString makeFolder(const char* name)
{
    char pattern[] = "/tmp/quorbench-XXXXXX";
    const wxString root = mkdtemp(pattern);
    const wxString folder = root + "/" + name;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

/// Writes the logs and the rows a scan would make for them, in one transaction (a scan inserts row by
/// row, which is not what is measured here).
void fill(const wxString& folder, int logs)
{
    const std::string bytes = header();
    filedetails::CheckTable(folder + "/" + filedetails::DatabaseName);
    wxSQLite3Database db;
    db.Open(folder + "/" + filedetails::DatabaseName);
    db.Begin();
    for (int i = 0; i < logs; ++i)
    {
        const wxString name = wxString::Format("drive-%04d.quorlog", i);
        {
            std::ofstream out((folder + "/" + name).ToStdString(), std::ios::binary);
            out << bytes;
        }
        wxSQLite3Statement insert = db.PrepareStatement(
            "INSERT INTO files(fname, fsize, ftype, fdate, fw_major, fw_minor, fw_build, rpmmax, hasGPS) "
            "VALUES (?, ?, 'QUORLOG file', ?, 1, 2, 23, ?, ?)");
        insert.Bind(1, name);
        insert.Bind(2, static_cast<int>(bytes.size()));
        insert.Bind(3, static_cast<int>(filedetails::FileTime(folder + "/" + name)));
        insert.Bind(4, 5000 + i * 10 % 3000);
        insert.Bind(5, i % 2);
        insert.ExecuteUpdate();
    }
    db.Commit();
}

void BM_RelistKnownFolder(benchmark::State& state)
{
    wxInitializer wx;
    const wxString folder = makeFolder("logs");
    fill(folder, 2000);
    for (auto _ : state)
    {
        FileOpenSQL store(folder, nullptr);
        benchmark::DoNotOptimize(store.getFiles(7, FO_BY_NAME, true));
    }
    wxFileName::Rmdir(wxFileName(folder).GetPath(), wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_RelistKnownFolder)->Unit(benchmark::kMillisecond);

void BM_SearchFiftyFolders(benchmark::State& state)
{
    wxInitializer wx;
    const wxString base = wxFileName(makeFolder("base")).GetPath();
    for (int f = 0; f < 50; ++f)
    {
        const wxString folder = base + wxString::Format("/device-%02d", f);
        wxMkdir(folder);
        fill(folder, 200);
    }
    const SDHash criteria = {{"rpmmax", {6000, 7000}}, {"hasGPS", {1, 1}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(filesearch::Search(criteria, base));
    wxFileName::Rmdir(base, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_SearchFiftyFolders)->Unit(benchmark::kMillisecond);
} // namespace
