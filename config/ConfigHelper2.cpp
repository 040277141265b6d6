// Registry of the program's settings files.
#include "config/ConfigHelper2.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigFile.h"

struct Registry
{
    std::map<int, wxString> fileHash;
    std::map<int, std::unique_ptr<ConfigBase>> cfgHash;
};

namespace {
Registry s_programRegistry;
Registry* s_registry = &s_programRegistry;
} // namespace

void ConfigHelper2::init()
{
    s_registry->fileHash[0] = "v7azu.cfg";
    s_registry->fileHash[1] = "gui.cfg";
}

wxString ConfigHelper2::getConfigFile(char id)
{
    // An unregistered id gets an empty name, as the registry always did; only 0 and 1 are used.
    return DirHelper::GetPath(DH_CONFIG, true) + s_registry->fileHash[id];
}

std::string ConfigHelper2::firstStartText(char id)
{
    // The same settings scripts/first-run.sh writes on a fresh root: the shipped dashboard (the k7's
    // groups, its gauges for a 4:3, a 16:10 and a 16:9 screen, the descriptors of their scales, the log
    // graph's lanes, the toolbars, the flags' states, the columns and differential gauges' profiles),
    // temperatures in degrees Celsius as the shipped gauges label them, and the link off. A start that
    // sets garbage aside must not show the same log in other units than a first start does.
    if (id != 0)
        return std::string();
    return "comm_enabled=0\n"
           "[devices/k7]\n"
           "groupFile=groups.db\n"
           "descriptorFile=k7desc.db\n"
           "layoutFile=k7layout.db\n"
           "flagFile=k7flags.db\n"
           "colsGaugeFile=k7cols.db\n"
           "diffGaugeFile=k7diff.db\n"
           "multigraphDescFile=MultiGraphDesc.db\n"
           "[devices/k7/defaultgaugesfiles]\n"
           "r_4_3=gauges-1024x768.db\n"
           "r_16_10=gauges-1280x800.db\n"
           "r_16_9=gauges-1366x768.db\n"
           "[sessions/params]\n"
           "CELSIUS=1\n";
}

ConfigBase* ConfigHelper2::getConfig(char id)
{
    auto& slot = s_registry->cfgHash[id];
    if (!slot)
        slot = std::make_unique<ConfigFile>(getConfigFile(id), firstStartText(id));
    return slot.get();
}

void ConfigHelper2::cleanup()
{
    s_registry->fileHash.clear();
    s_registry->cfgHash.clear();
}

void ConfigHelper2::getEntryHash(const wxString& group, StringHash& out)
{
    Logger::log(0, "-------------Helper::getEntryHash-------------------" + group);
    ConfigBase* config = getConfig(0);
    const wxString previous = config->getPath();
    config->setPath(group);
    wxString name;
    long index = 0;
    bool more = config->getFirstEntry(name, index);
    Logger::log(0, wxString::Format("dummy1=%ld", index));
    while (more)
    {
        wxString value;
        config->read(name, &value);
        Logger::log(0, "ConfigBase::getGroupArray() group: " + name + ", value: " + value +
                           wxString::Format(", %ld", index));
        out[name] = value;
        more = config->getNextEntry(name, index);
    }
    Logger::log(0, wxString::Format("dummy2=%ld", index));
    config->setPath(previous.empty() ? wxString("/") : previous);
}

ConfigHelper2::Scope::Scope() : InstanceScope(s_registry) {}

ConfigHelper2::Scope::~Scope() = default;
