// The validator frame: a rules file kept in step with the connected device's kind, run per symbol over a
// configuration model, its findings (symbol name to "Warning: ..." or "Error: ...") handed to every
// registered viewer — the dialog pages and panels that mark their fields.
#pragma once

#include "common/Containers.h"
#include "data/ConfigValidatorIF.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/ui/ConfigValidatorViewerBase.h"

#include <vector>

class FirmwareInfo;
class STDataModelBase;

/// The validator with its viewers: the dialog pages and panels that mark their fields.
class ConfigValidatorBase : public ConfigValidatorIF
{
public:
    /// Looks up the connected device's identity ("FirmwareInfo" in the registry); none is fine.
    ConfigValidatorBase();
    ~ConfigValidatorBase() override = default;
    ConfigValidatorBase(const ConfigValidatorBase&) = delete;
    ConfigValidatorBase& operator=(const ConfigValidatorBase&) = delete;

    /// Appends the viewer unless it is registered already.
    void registerCfgValidatorViewer(ConfigValidatorViewerBase* viewer);
    /// Removes the viewer; an unknown one is ignored.
    void unregisterCfgValidatorViewer(ConfigValidatorViewerBase* viewer);
    void validate(STDataModelBase* model) override = 0;

protected:
    FirmwareInfo* m_info = nullptr;
    std::vector<ConfigValidatorViewerBase*> m_viewers;
};

class ConfigValidator : public ConfigValidatorBase
{
public:
    enum Flags
    {
        VALIDATE_RULES = 1,
        VALIDATE_BITS = 2
    };

    /// An empty file name means the rules file of the device's kind.
    explicit ConfigValidator(const wxString& fileName);
    ~ConfigValidator() override = default;

    /// Reads the rules again when the device kind changed since the last read, or when forced.
    void check_parseFile(const wxString& fileName, bool force);
    /// Runs the checks of `flags` on the model and notifies every viewer, also of an empty result. A named
    /// file is read at once.
    void validate(STDataModelBase* model, const wxString& fileName, int flags);
    void validate(STDataModelBase* model, int flags) { validate(model, wxString(), flags); }
    void validate(STDataModelBase* model) override
    {
        validate(model, wxString(), VALIDATE_RULES | VALIDATE_BITS);
    }

    const ConfigCriteriaData& getRules() const { return m_rules; }
    const wxString& getFileName() const { return m_fileName; }

private:
    ConfigCriteriaData m_rules;
    int m_device = -1;
    wxString m_fileName;
};
