// The settings importer run at exit: a pending restore of the settings backup, or a pending import of a
// previous installation's settings. Backups and installation updates come with the updater; until then
// nothing is ever pending, so the exit never touches the settings files.
#pragma once

class UpdateImporter
{
public:
    /// The single importer.
    static UpdateImporter& getInstance();

    bool NeedsBackupRestore() const { return false; }
    void DoRestore() {}
    bool NeedsUpdate() const { return false; }
    void ApplyUpdate() {}

private:
    UpdateImporter() = default;
};
