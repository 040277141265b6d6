// The Man-mode clients of the SD card (file search, file download, file summary, logging commands) as
// far as the link needs them: what each is created with. Until the card's conversation is in place
// each one ends at its first pass and reports COMM_FAILED, so no waiting dialog is left hanging.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "common/Descriptors.h"
#include "common/ProcessBase.h"

class wxEvtHandler;

/// What the clients share: the handler that receives their SDCardEvents.
class SDCardManClient : public CommunicationControllerClient
{
public:
    explicit SDCardManClient(wxEvtHandler* handler) : m_handler(handler) {}

    void write(unsigned char*, int& length) override { length = 0; }
    void read(unsigned char*, int) override {}
    bool isFinished() override { return true; }
    void finish() override;

    wxEvtHandler* getHandler() const { return m_handler; }

protected:
    /// Posts an SDCardEvent (id 0) of `type` to the handler.
    void post(unsigned type);

private:
    wxEvtHandler* m_handler;
};

class SDCardFileSearch : public SDCardManClient
{
public:
    explicit SDCardFileSearch(wxEvtHandler* handler) : SDCardManClient(handler) {}
};

class SDCardFileDownloader : public SDCardManClient, public Interruptable
{
public:
    /// `sectorsPerRequest` is 1 or 60; any other value counts as 1.
    SDCardFileDownloader(const MMCFilesDesc& file, wxEvtHandler* handler, unsigned sectorsPerRequest);

    void Abort() override { m_aborted = true; }
    const MMCFilesDesc& getFile() const { return m_file; }
    unsigned getSectorsPerRequest() const { return m_sectorsPerRequest; }

private:
    MMCFilesDesc m_file;
    unsigned m_sectorsPerRequest;
};

class SDCardFileSummary : public SDCardManClient, public Interruptable
{
public:
    SDCardFileSummary(const MMCFilesDesc& file, wxEvtHandler* handler)
        : SDCardManClient(handler), m_file(file)
    {
    }

    void Abort() override { m_aborted = true; }
    const MMCFilesDesc& getFile() const { return m_file; }

private:
    MMCFilesDesc m_file;
};

enum SDLogCommand
{
    SDLOG_START = 0,     ///< "msemss"
    SDLOG_STOP = 1,      ///< "msdmss"
    SDLOG_ERASE = 2,     ///< "msc", then status polling
    SDLOG_FW_VERSION = 3 ///< the logging firmware's version
};

class SDCardK7Logger : public SDCardManClient
{
public:
    SDCardK7Logger(SDLogCommand command, wxEvtHandler* handler) : SDCardManClient(handler), m_command(command)
    {
    }

    SDLogCommand getCommand() const { return m_command; }

private:
    SDLogCommand m_command;
};
