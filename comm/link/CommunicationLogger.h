// A transport decorator that records the bytes read and sent through it in a text file ("[R] - ",
// "[W] - " lines); every other operation goes to the inner transport unchanged.
#pragma once

#include "comm/link/CommunicationBase.h"

#include <wx/event.h>
#include <wx/textfile.h>
#include <wx/timer.h>

/// The timer id of the decorator's periodic write (taken at start-up).
extern const int idLogTimer;

/// A text file whose lines are read as the settings files are (see SettingsText): an earlier record holding
/// bytes that are no UTF-8 is still appended to, not left unread, and written back byte for byte.
class CharactersTextFile : public wxTextFile
{
protected:
    bool OnRead(const wxMBConv& conv) override;
};

class CommunicationLogger : public wxEvtHandler, public CommunicationBase
{
public:
    static constexpr size_t MaxReadLine = 128;

    /// Owns `inner`; opens the text file when it exists or creates it.
    CommunicationLogger(CommunicationBase* inner, const wxString& fileName);
    ~CommunicationLogger() override;

    int SendString(const wxString& text) override { return m_inner->SendString(text); }
    int SendString(const unsigned char* text) override { return m_inner->SendString(text); }
    /// Records the block, then sends it through the inner transport.
    int SendString(const unsigned char* data, unsigned length) override;
    int sendStringBlock(unsigned char* data, unsigned length, unsigned blockSize) override
    {
        return m_inner->sendStringBlock(data, length, blockSize);
    }
    /// Reads through the inner transport and records what it returned.
    int Read(unsigned char* buffer, unsigned max) override;
    int ReadString(unsigned char* buffer, unsigned length) override
    {
        return m_inner->ReadString(buffer, length);
    }
    int ReadString(unsigned char* buffer, unsigned length, int attempts) override
    {
        return m_inner->ReadString(buffer, length, attempts);
    }
    void setBaudRate(int rate) override { m_inner->setBaudRate(rate); }
    int getBaudRate() override { return m_inner->getBaudRate(); }
    void setPortName(const wxString& name) override { m_inner->setPortName(name); }
    wxString getPortName() const override { return m_inner->getPortName(); }
    int sendNumber(unsigned value, int byteCount) override { return m_inner->sendNumber(value, byteCount); }
    int sendNumber(unsigned short value) override { return m_inner->sendNumber(value); }
    int getIncomingBytes() const override { return m_inner->getIncomingBytes(); }
    int getOutgoingBytes() const override { return m_inner->getOutgoingBytes(); }
    int open() override { return m_inner->open(); }
    /// Appends "[CLOSED]", writes the file, then closes the inner transport.
    void close() override;
    void dropOutput() override { m_inner->dropOutput(); }
    int clear() override { return m_inner->clear(); }
    bool IsOpen() override { return m_inner->IsOpen(); }

    void OnTimer(wxTimerEvent&);

private:
    static wxString render(const unsigned char* data, unsigned length);
    void endReadLine();

    CommunicationBase* m_inner;
    wxString m_fileName;
    CharactersTextFile m_textFile;
    bool m_fileReady = false; // the text file was read or created (a created one is not "opened")
    wxString m_readLine;
    wxTimer m_timer;
};
