// The whole check a downloaded or opened firmware image passes before the device is switched or erased:
// every line a sound Intel HEX record up to the end-of-file record, the firmware one unbroken block of
// flash, every page inside the device's flash, and the firmware identity the image carries equal to the
// version the user chose.
#pragma once

#include "comm/device/boot/FirmwareData.h"
#include "comm/device/boot/IHexParser.h"

#include <wx/string.h>

#include <memory>

class FirmwareImageCheck
{
public:
    /// The banner a k7 firmware answers with: it stands in its flash, followed by the version text.
    static const char* const IdentityMarker;
    /// The banner of the Zelta display's firmware, which it carries the same way.
    static const char* const ZeltaIdentityMarker;
    /// The banner an image for `device` carries; null for a device whose images carry none known.
    static const char* IdentityMarkerOf(ECUInfo::Device device);

    /// Reads and checks the Intel HEX file for `device`. The image when every check passed; null with
    /// the reason in `error` when the file cannot be read, a line is not a sound record, the end-of-file
    /// record is missing or records follow it, two records give a byte different values, a record lies
    /// outside the flash, the firmware is not one unbroken block (CoversOneBlock), or the image's identity is
    /// missing or not `chosenVersion` ("1.2.31").
    static std::unique_ptr<FirmwareData> Read(const wxString& path, ECUInfo::Device device,
                                              const wxString& chosenVersion, wxString& error);

    /// Read for the bytes of a file held in memory, named `name` in the errors.
    static std::unique_ptr<FirmwareData> ReadBytes(const wxString& name, const char* bytes, size_t size,
                                                   ECUInfo::Device device, const wxString& chosenVersion,
                                                   wxString& error);

    /// Whether the data records write one block of flash without a hole, starting at a page start. The
    /// firmware is linked as one block from its first page on, so a hole is a lost record or page; the k7's
    /// marker page stands apart at the top of its flash and is left out. The hole found goes to `error`.
    static bool CoversOneBlock(const std::vector<IHexParser::Span>& spans, ECUInfo::Device device,
                               unsigned pageSize, wxString& error);

    /// Whether no two data records give one flash byte different values (the same bytes given twice are
    /// the same image); else `error` names both lines and the address. `bytes` is the reader's
    /// writtenBytes(), which the spans point into.
    static bool GivesEachByteOnce(const std::vector<IHexParser::Span>& spans,
                                  const std::vector<unsigned char>& bytes, wxString& error);

    /// Whether every data record writes inside the device's flash; else `error` names the first record's
    /// line and addresses and the flash's bounds.
    static bool InsideTheFlash(const std::vector<IHexParser::Span>& spans, FirmwareData& image,
                               wxString& error);

    /// The identity of another known device in the image, for telling what a refused image is.
    static bool FindOtherIdentity(const FirmwareData& image, ECUInfo::Device& device, wxString& version);

    /// The version text after the identity marker of the image's device in its bytes (pages in address
    /// order, a gap between pages ends a text); false when the image carries no identity.
    static bool FindIdentity(const FirmwareData& image, wxString& version);

private:
    /// The checks after the reader has read the file (`read` is its result).
    static std::unique_ptr<FirmwareData> Check(IHexParser& reader, int read, const wxString& name,
                                               const wxString& chosenVersion, wxString& error);
};
