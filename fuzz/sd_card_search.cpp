// The SD card's list rules and the card image reader on any bytes: the input as index sectors, then as a
// whole card image that is searched, and whose logs are summarised and downloaded.
#include "comm/device/sdcard/SDCardFile.h"
#include "common/DeviceEvents.h"
#include "fuzz/FuzzFiles.h"
#include "sdcard/SDImageHandler.h"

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
    handler.ProcessPendingEvents();
    for (size_t i = 0; i < found.size() && i < 4; ++i)
    {
        MMCFilesDesc file = found[i];
        file.m_readBlockCount = 20;
        reader.createSDSummary(file);
        reader.downloadSDFile(file);
        handler.ProcessPendingEvents();
    }
    return 0;
}
