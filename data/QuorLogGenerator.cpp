// Synthetic block logs.
#include "data/QuorLogGenerator.h"
#include "common/Logger.h"
#include "data/RawLogHelper.h"
#include "data/STDataModelWriter.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
/// Forces the finished file to disk before it replaces the target, so a crash cannot leave the target
/// name on an empty file.
bool syncFile(const wxString& path)
{
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}
} // namespace

QuorLogGenerator::QuorLogGenerator(SymbolMgr* symbols, FirmwareInfo* info, STDataModelBase* model,
                                   VEZADescriptor* descriptor)
    : mPacketGenerator(symbols), mLogger(512), mSymbolManager(symbols), mFwInfo(info), mStaticData(model),
      mVezaDescriptor(descriptor)
{
}

bool QuorLogGenerator::fail(const wxString& message)
{
    mError = message;
    Logger::log(LOG_MESSAGE, message);
    return false;
}

bool QuorLogGenerator::validateAndSetParams(const wxVariantHash& params)
{
    mFileName.clear();
    const auto it = params.find("fileName");
    if (it == params.end())
        return fail("fileName parameter is missing!");
    mFileName = it->second.GetString();
    return true;
}

bool QuorLogGenerator::validateMembers()
{
    if (!mSymbolManager)
        return fail("mSymbolManager is null!");
    if (!mFwInfo)
        return fail("mFwInfo is null!");
    if (!mStaticData)
        return fail("mStaticData is null!");
    if (!mVezaDescriptor)
        return fail("mVezaDescriptor is null!");
    return true;
}

bool QuorLogGenerator::logAllPages()
{
    return STDataModelWriter::logPages(mStaticData, &mLogger, mVezaDescriptor);
}

bool QuorLogGenerator::logVezaPackets(const wxVariantHash& params, const StringHash& expressions)
{
    for (const VEZAPacket& packet : mPacketGenerator.createVezaPackets(params, expressions))
        if (!mLogger.process(packet))
            return false;
    return true;
}

wxString QuorLogGenerator::createQuorLog(const wxVariantHash& params, const StringHash& expressions)
{
    mError.clear();
    if (!validateAndSetParams(params) || !validateMembers())
        return wxString();

    // The log is written beside the target under a temporary name and renamed over it only when every
    // block is on disk: a failure must not leave a truncated log, nor destroy an older one.
    const wxFileName target(mFileName);
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    const wxString temp =
        wxFileName::CreateTempFileName(folder + wxFILE_SEP_PATH + "." + target.GetFullName());
    if (temp.empty())
    {
        fail("QuorLogGenerator: cannot create a file in " + folder);
        return wxString();
    }

    mLogger.setFile(temp);
    mLogger.setHeader(RawLogHelper::getQuorlogHeader(*mFwInfo, 2, false));
    mLogger.enableLog(true);
    const bool written = logAllPages() && logVezaPackets(params, expressions);
    mLogger.enableLog(false);

    if (!written || mLogger.hasError())
    {
        fail(mLogger.hasError() ? mLogger.getLastError()
                                : wxString("QuorLogGenerator: the log was not written"));
        wxRemoveFile(temp);
        return wxString();
    }
    // The temporary file was made private; the log gets the target's permissions, or those of a new file.
    struct stat old;
    const mode_t mode = ::stat(mFileName.fn_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::chmod(temp.fn_str(), mode) != 0 || !syncFile(temp) ||
        std::rename(temp.fn_str(), mFileName.fn_str()) != 0)
    {
        fail(wxString::Format("QuorLogGenerator: cannot store %s: %s", mFileName,
                              wxString(std::strerror(errno))));
        wxRemoveFile(temp);
        return wxString();
    }
    return mFileName;
}
