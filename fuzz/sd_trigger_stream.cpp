// The trigger-frame stream of an SD-card log on any bytes: the summary's frame totals and the conversion
// of a downloaded log into a block log and a trigger log (both removed again after each input).
#include "comm/device/sdcard/SDCardFile.h"
#include "common/DirHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "fuzz/FuzzFiles.h"
#include "sdcard/SDCardLogConverter.h"

#include <wx/filefn.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::quietStart();
    static const wxString dir = fuzzfiles::folder("sd_trigger_stream");
    DirHelper::SetPath(DH_WORKDIR, dir);

    wxVariantHash totals;
    for (size_t at = 0; at < size; at += 512)
        SDCardFile::parseTriggerFrame(data + at, static_cast<unsigned>(std::min<size_t>(512, size - at)),
                                      totals);

    FirmwareInfo info;
    SDCardLogConverter converter(&info, nullptr, nullptr);
    converter.SaveTFDataToFile(data, static_cast<unsigned>(size));
    for (const wxString& path : {converter.getBlockLogPath(), converter.getTriggerLogPath()})
        if (!path.empty())
            wxRemoveFile(path);
    converter.SaveDataToFile(data, static_cast<unsigned>(size));
    if (!converter.getBlockLogPath().empty())
        wxRemoveFile(converter.getBlockLogPath());
    return 0;
}
