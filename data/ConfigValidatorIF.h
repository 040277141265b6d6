// What checks a configuration image against its rules: the data manager runs it after a change, the
// firmware windows' validator frame implements it and reports to its own viewers.
#pragma once

class STDataModelBase;

class ConfigValidatorIF
{
public:
    virtual ~ConfigValidatorIF() = default;
    virtual void validate(STDataModelBase* model) = 0;
};
