// Sensor-table patches of the k7 flash (pages 1 to 3): NTCFinder indexes the patch files beside the
// program by page checksum, FirmwarePatchVerifier names the patch each of those pages carries.
#pragma once

#include "comm/link/CommunicationControllerClient.h"

#include <wx/hashmap.h>
#include <wx/string.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NTCFinder
{
public:
    enum Kind
    {
        COOLANT = 0,
        AIR = 1
    };

    NTCFinder() = default;
    virtual ~NTCFinder() = default;

    /// Loads the patch files of a kind from its folder below the program folder.
    void getFileArrray(int kind);
    /// Loads the patch files of a kind from `folder` (files whose names match the kind's pattern).
    void loadFolder(const wxString& folder, int kind);
    /// The patch file that has a page with this checksum, or an empty text.
    wxString getFile(uint32_t checksum) const;
    /// The pages the named file fills; empty for an unknown name.
    std::unordered_set<int> getPageSet(const wxString& name) const;
    /// True when `page`'s reported checksum names a patch file that fills that page; its name in `name`.
    bool isPatched(int page, uint32_t reported, wxString& name) const;

    static wxString folderName(int kind);
    static wxString filePattern(int kind);

private:
    std::unordered_map<wxString, std::unordered_set<int>, wxStringHash, wxStringEqual> m_pageSets;
    std::unordered_map<uint32_t, wxString> m_fileByChecksum;
};

class FirmwarePatchVerifier : public CommunicationControllerClient
{
public:
    enum Step
    {
        PV_SEND_PAGE_ADDRESS,
        PV_WAIT_PAGE_ADDRESS_OK,
        PV_SEND_GET_CHECKSUM,
        PV_WAIT_CHECKSUM,
        PV_FAILED,
        PV_SUCCEEDED
    };

    static constexpr unsigned MaxIdleReads = 1000;

    /// Loads the patch map of both kinds from the program folder.
    explicit FirmwarePatchVerifier(FirmwareVerifierListener* listener);
    /// Uses a patch map the caller loaded.
    FirmwarePatchVerifier(FirmwareVerifierListener* listener, const NTCFinder& patchMap);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;

    /// Why a failed check failed, in the user's words ("the ECU did not answer in time (...)"); empty until
    /// it failed.
    const wxString& failReason() const { return m_reason; }

private:
    void sendEvent(int kind, const wxString& text);
    /// What the check waits for now, for the words of a failure.
    wxString awaited() const;
    /// Why the check gave up after `seconds` of silence since its request, in the user's words.
    wxString silenceReason(double seconds) const;

    FirmwareVerifierListener* m_listener;
    NTCFinder m_patchMap;
    std::vector<int> m_pages{1, 2, 3};
    int m_state = PV_SEND_PAGE_ADDRESS;
    int m_pageIndex = 0;
    unsigned m_idleReads = 0;
    /// When the request now waited for was sent (the link's clock), and how many bytes of its answer came.
    int64_t m_askedMs = 0;
    unsigned m_bytesSinceAsked = 0;
    /// Whether the ECU answered anything in this check.
    bool m_answered = false;
    wxString m_reason;
    unsigned char m_checksumAnswer[4] = {};
    unsigned m_checksumCount = 0;
};
