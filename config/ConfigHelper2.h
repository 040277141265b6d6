// The process-wide registry of the two settings files by one-character id (0 "v7azu.cfg", 1 "gui.cfg"),
// each opened on first use; a test swaps in a scoped registry with ConfigHelper2::Scope.
#pragma once

#include "common/Containers.h"
#include "common/InstanceScope.h"
#include "config/ConfigBase.h"

#include <map>
#include <memory>
#include <string>

class ConfigHelper2
{
public:
    ConfigHelper2() = delete;

    /// Registers id 0 as "v7azu.cfg" and id 1 as "gui.cfg".
    static void init();
    /// The configuration folder with separator followed by the file name of `id`.
    static wxString getConfigFile(char id);
    /// The settings object of `id`, opened on first request and kept; never null, not to be deleted.
    static ConfigBase* getConfig(char id);
    /// What a first start's settings file `id` holds; it replaces a file that holds no settings at all.
    static std::string firstStartText(char id);
    /// Forgets the file names and deletes every settings object without saving.
    static void cleanup();
    /// Copies every entry of `group` of settings file 0 into `out` (entry name to text).
    static void getEntryHash(const wxString& group, StringHash& out);

    /// Installs an empty registry for its lifetime and restores the previous one afterwards.
    class Scope : public InstanceScope<struct Registry>
    {
    public:
        Scope();
        ~Scope();
    };
};
