// The local web peer of the HTTP tests (web_test_server.py), started for a test's life on 127.0.0.1.
#pragma once

#include "tests/support/TempDir.h"

#include <wx/filefn.h>
#include <wx/string.h>

#include <sys/types.h>

#include <cstdlib>

class WebTestServer
{
public:
    /// Starts the server and waits (generously) for its ports; `ok()` tells whether it came up.
    WebTestServer();
    ~WebTestServer();
    WebTestServer(const WebTestServer&) = delete;
    WebTestServer& operator=(const WebTestServer&) = delete;

    bool ok() const { return m_port > 0; }
    /// "http://127.0.0.1:<port>" and the same over TLS, without a trailing slash.
    wxString base() const;
    wxString secureBase() const;
    int port() const { return m_port; }
    int securePort() const { return m_securePort; }
    /// The CA that signed the TLS server's certificate, and one that did not.
    const wxString& caFile() const { return m_caFile; }
    const wxString& otherCaFile() const { return m_otherCaFile; }
    /// A file in the server's work folder (release answers are read from "release-<name>.json";
    /// "/served/<name>" answers the file "served-<name>" under that name).
    wxString workFile(const wxString& name) const { return m_work.file(name); }
    void writeWorkFile(const wxString& name, const std::string& bytes) const { m_work.write(name, bytes); }
    /// How many answers the server has stalled so far (the "stall" scenarios hold them open).
    int stalledAnswers() const
    {
        const wxString path = m_work.file("holding");
        return wxFileExists(path) ? std::atoi(TempDir::read(path).c_str()) : 0;
    }

private:
    TempDir m_work;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    int m_securePort = 0;
    wxString m_caFile;
    wxString m_otherCaFile;
};
