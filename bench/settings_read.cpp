// The settings files' read as a start does it (the settings files v7azu.cfg and gui.cfg, the preferences
// qdsettings.ini), each judged for lines a save would lose or change, beside the settings library's plain
// read of the same bytes, which is what a start did before the judging: a usual settings folder, and one
// whose preferences have grown to 10 MB. Aim: the start's read within 1.05 times the plain read. On a loaded
// machine the instruction counts tell it best: valgrind --tool=callgrind, then callgrind_annotate
// --inclusive=yes, storesStart against plainStart.
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigFile.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "config/SettingsText.h"

#include <benchmark/benchmark.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <memory>
#include <string>

namespace {
/// A window settings file as a few sessions leave it: the windows' places, the columns, the recent files.
std::string windowSettings()
{
    std::string text = "[frame]\nx=40\ny=30\nw=1280\nh=800\nmaximized=0\n";
    for (int w = 0; w < 24; ++w)
    {
        text += "[windows/window" + std::to_string(w) + "]\n";
        for (const char* key : {"x", "y", "w", "h", "shown", "docked", "page"})
            text += std::string(key) + "=" + std::to_string(w * 7 + int(key[0])) + "\n";
    }
    text += "[recent]\n";
    for (int f = 0; f < 9; ++f)
        text += "file" + std::to_string(f) + "=/home/user/QUOR_Files/simcar-482913/log_" + std::to_string(f) +
                ".csv\n";
    return text;
}

/// Preferences of `groups` groups of twelve entries each, as the preferences window writes them.
std::string preferences(int groups)
{
    std::string text;
    for (int g = 0; g < groups; ++g)
    {
        text += "[panel" + std::to_string(g) + "]\n";
        for (int k = 0; k < 12; ++k)
            text += "setting_" + std::to_string(k) + "_of_panel=" + std::to_string(g * 31 + k) +
                    (k % 3 == 0 ? " /home/user/QUOR_Files/logs and more words" : "") + "\n";
    }
    return text;
}

/// A settings folder of its own with the three files of a start.
class Folder
{
public:
    explicit Folder(const std::string& prefs)
    {
        static wxInitializer init;
        Logger::setSilent(true);
        m_root = wxFileName::CreateTempFileName("quorbench");
        wxRemoveFile(m_root);
        wxFileName::Mkdir(m_root + "/secrets", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        AtomicFile::write(m_root + "/v7azu.cfg", ConfigHelper2::firstStartText(0));
        AtomicFile::write(m_root + "/gui.cfg", windowSettings());
        AtomicFile::write(m_root + "/qdsettings.ini", prefs);
        DirHelper::SetPath(DH_CONFIG, m_root);
    }
    ~Folder() { wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE); }
    wxString file(const char* name) const { return m_root + "/" + name; }
    wxString root() const { return m_root; }

private:
    wxString m_root;
};

/// The settings library's read of a file alone, as the stores read before they judged the lines.
long plainRead(const wxString& path)
{
    std::string bytes;
    AtomicFile::readAll(path, bytes, AtomicFile::MAX_SETTINGS_BYTES);
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxFileConfig config(stream, SettingsText::conversion());
    return long(config.GetNumberOfGroups(true));
}

/// A start's plain reads of the three files (one function, so that an instruction count can find it).
[[gnu::noinline]] void plainStart(const Folder& folder)
{
    for (const char* name : {"v7azu.cfg", "gui.cfg", "qdsettings.ini"})
        benchmark::DoNotOptimize(plainRead(folder.file(name)));
}

/// The stores' own reads: the two settings files and the preferences, as a start opens them.
[[gnu::noinline]] void storesStart(const Folder& folder)
{
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, folder.root());
    ConfigHelper2::Scope registry;
    ConfigHelper2::init();
    benchmark::DoNotOptimize(ConfigHelper2::getConfig(0)->read("/comm_enabled", 1L));
    benchmark::DoNotOptimize(ConfigHelper2::getConfig(1)->read("/frame/w", 0L));
    QDPreferences::Scope store(std::make_unique<FileSecretProtector>(folder.file("secrets")));
    benchmark::DoNotOptimize(QDPreferences::GetValue("/panel0/setting_1_of_panel", wxString()));
}

void plain(benchmark::State& state, const std::string& prefs)
{
    Folder folder(prefs);
    for (auto _ : state)
        plainStart(folder);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(prefs.size()));
}

void stores(benchmark::State& state, const std::string& prefs)
{
    Folder folder(prefs);
    for (auto _ : state)
        storesStart(folder);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(prefs.size()));
}

const std::string& usualPreferences()
{
    static const std::string text = preferences(8);
    return text;
}

const std::string& largePreferences()
{
    // 10 MB.
    static const std::string text = preferences(10 * 1024 * 1024 / int(preferences(1).size()));
    return text;
}
} // namespace

static void PlainRead_UsualFolder(benchmark::State& state)
{
    plain(state, usualPreferences());
}
static void SettingsRead_UsualFolder(benchmark::State& state)
{
    stores(state, usualPreferences());
}
static void PlainRead_TenMegabytePreferences(benchmark::State& state)
{
    plain(state, largePreferences());
}
static void SettingsRead_TenMegabytePreferences(benchmark::State& state)
{
    stores(state, largePreferences());
}
BENCHMARK(PlainRead_UsualFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(SettingsRead_UsualFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRead_TenMegabytePreferences)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SettingsRead_TenMegabytePreferences)->Unit(benchmark::kMillisecond)->Iterations(5);
