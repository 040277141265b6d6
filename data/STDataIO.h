// Configuration IO: how the configuration image and its manager read, write and burn ECU pages, and the
// device implementation that turns each call into a request for the device controller.
#pragma once
#include "data/QuorCommand.h"

class SymbolTable;

class STDataIOBase
{
public:
    virtual ~STDataIOBase() = default;
    virtual void readAllData() = 0;
    virtual void writeAllData() = 0;
    virtual void burnData() = 0;
    virtual void write(unsigned int page, unsigned int offset, unsigned char value) {}
    virtual void read(int page) {}
    /// Reads `page` again for writes the ECU did not confirm: the program's own read, not the user's.
    virtual void readBack(int page) { read(page); }
    /// Why the link to the ECU cannot carry `command` (a write, a burn), in the words the user is told;
    /// empty when it can or nothing is known against it.
    virtual wxString whyNotCarried(const QuorCommand& command) const
    {
        (void)command;
        return wxString();
    }
};

/// Hands every call at once to the request sink as a new command; keeps no queue and waits for nothing:
/// the answers come back later as packets.
class STDataIOSIPR : public STDataIOBase
{
public:
    /// Neither pointer is owned; the sink must outlive the IO.
    STDataIOSIPR(CommandRequestBase* sink, SymbolTable* symbols) : m_sink(sink), m_symbols(symbols) {}
    /// The ECU whose pages the windows show (the one they were read from), asked as each request is made:
    /// an edit, a burn or a read goes to that ECU only, never to another that answers meanwhile.
    void setPagesUnit(std::function<wxString()> unit) { m_pagesUnit = std::move(unit); }
    /// Who knows what the link to the ECU cannot carry (the device controller); unset, nothing is known.
    void setCarriage(std::function<wxString(const QuorCommand&)> whyNotCarried)
    {
        m_whyNotCarried = std::move(whyNotCarried);
    }

    void readAllData() override;
    /// Does nothing: there is no whole-image write request.
    void writeAllData() override {}
    void burnData() override;
    void write(unsigned int page, unsigned int offset, unsigned char value) override;
    void read(int page) override;
    void readBack(int page) override;
    wxString whyNotCarried(const QuorCommand& command) const override
    {
        return m_whyNotCarried ? m_whyNotCarried(command) : wxString();
    }
    SymbolTable* getSymbolTable() const { return m_symbols; }

private:
    /// Hands `command` to the sink, given for the ECU of the pages as `givenBy`.
    void send(std::unique_ptr<QuorCommand> command, const char* givenBy);

    CommandRequestBase* m_sink;
    std::function<wxString()> m_pagesUnit;
    std::function<wxString(const QuorCommand&)> m_whyNotCarried;
    SymbolTable* m_symbols;
};
