// The SD card's list rules and the card image reader on any bytes: the input as index sectors, then as a
// whole card image that is searched, and whose logs are summarised and downloaded; and as the card in a
// reader of this PC, whose first sector says whether it is the ECU's and whose copy is the card's bytes up
// to where the copy stops (the end, or a run of empty chunks after the index).
#include "comm/device/sdcard/SDCardFile.h"
#include "common/DeviceEvents.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"
#include "sdcard/SDCardImager.h"
#include "sdcard/SDImageHandler.h"

#include <wx/filefn.h>

#include <wx/event.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::quietStart();
    static const wxString dir = fuzzfiles::folder("sd_card_search");

    std::vector<SDIndexEntry> entries;
    for (size_t at = 0; at + 512 <= size; at += 512)
        SDCardFile::readIndexEntries(data + at, data[at + 7], entries);
    MMCFilesDescA files;
    if (size >= 4)
        SDCardFile::buildFileList(entries, data[0] << 16 | data[1] << 8 | data[2], data[3], 69, 0, files);

    const wxString path = dir + "/card.raw";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    wxEvtHandler handler;
    MMCFilesDescA found;
    handler.Bind(wxEVT_SDCARD, [&found](SDCardEvent& event) {
        if (event.GetType() == SDCardEvent::SEARCHING_FINISHED)
            found = event.GetFiles();
    });
    SDImageHandler reader(path);
    reader.setEvtHandler(&handler);
    reader.searchFiles();
    fuzzfiles::deliverEvents();
    for (size_t i = 0; i < found.size() && i < 4; ++i)
    {
        MMCFilesDesc file = found[i];
        file.m_readBlockCount = 20;
        reader.createSDSummary(file);
        reader.downloadSDFile(file);
        fuzzfiles::deliverEvents();
    }

    wxString error;
    const bool ours = SDCardImager::hasQuorLogs(path, error);
    if (size >= 4 ? ours != SDCardFile::isQUORFilesystem(data) : (ours || error.empty()))
        abort();
    const wxString image = dir + "/card.img";
    if (wxFileExists(image))
        wxRemoveFile(image);
    SDCardImager imager;
    if (!imager.start(path, image, error))
        abort();
    imager.join();
    if (imager.getState() != SDCardImager::DONE || imager.getBytesCopied() > size)
        abort();
    const std::string copied = fuzzstores::slurp(image);
    if (copied.size() != imager.getBytesCopied() ||
        copied.compare(0, copied.size(), reinterpret_cast<const char*>(data), copied.size()) != 0)
        abort();
    return 0;
}
