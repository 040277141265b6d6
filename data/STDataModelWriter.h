// Writes the configuration pages of an image into a block log, so that a log starts with the
// configuration that was in force.
#pragma once

class STDataModelBase;
class VEZADescriptor;
class VEZAFileLogger;

class STDataModelWriter
{
public:
    /// Every memory page of the layout, in declaration order, as VEZA page packets handed to the writer.
    /// False as soon as the writer fails (its error says why) or when an argument is missing.
    static bool logPages(STDataModelBase* model, VEZAFileLogger* logger, VEZADescriptor* descriptor);
};
