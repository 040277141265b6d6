// The EEPROM configuration saver: reads the ECU's whole EEPROM (EepromCfgSaverK7) or a raw dump
// (EEpromConfigLoader), keeps the raw dump and writes the symbolic ".quorcfg2" file named after the
// firmware's structure members. The firmware's build files are checked before anything is read, every
// write goes through one atomic step, and a failure is reported as one.
#pragma once

#include "data/QuorCommand.h"
#include "projects/EepromConfigFiles.h"

#include <wx/event.h>

#include <functional>
#include <memory>

class EepromRawDataEvent;
class OperationEnd;
class EepromTriggerFrameController;
class FirmwareInfo;
class GeneralEvent;
class QuorDeviceControllerBase;

/// The progress window a saver drives; the window side installs a maker for it.
class EepromSaveProgressIF
{
public:
    virtual ~EepromSaveProgressIF() = default;
    /// Percent read; 100 or more closes it.
    virtual void update(int percent) = 0;
};

class EepromCfgSaverBase : public wxEvtHandler
{
public:
    enum Result
    {
        RUNNING = -1,
        SAVED = 0,
        FAILED = 1,
        TIMED_OUT = 3
    };
    using ProgressMaker = std::function<std::unique_ptr<EepromSaveProgressIF>()>;
    /// Installed by the window side at start-up; without one the saver shows no progress.
    static void SetProgressMaker(ProgressMaker maker);

    EepromCfgSaverBase();
    ~EepromCfgSaverBase() override;

    /// Reads "global.h", "my_make" and "quor.map" of `firmwareFolder`; false, with the reason shown to the
    /// user, when one is missing or they name no EEPROM variable.
    bool prepare(const wxString& firmwareFolder, bool use16x14 = false);
    /// Starts reading (with a progress window when `showProgress`); the outcome arrives as events.
    void save(bool showProgress = true);

    /// Writes the ".quorcfg2" file of the first `valid` image bytes into the device's working folder; the
    /// path, or empty when it could not be written (reported).
    wxString saveToCfgFile(unsigned valid);

    Result result() const { return m_result; }
    /// The ".quorcfg2" and ".raweeprom" files written, empty before.
    const wxString& cfgFile() const { return m_cfgFile; }
    const wxString& dumpFile() const { return m_dumpFile; }
    const EepromLayout& layout() const { return m_layout; }
    /// The time in the file's name and header; the clock's by default.
    void setClock(std::function<wxDateTime()> clock) { m_clock = std::move(clock); }

protected:
    virtual void getEepromData() = 0;
    /// "ECU" or "LOG": whether the firmware lines go into the header.
    virtual wxString toString() const = 0;
    /// The identity of the device read, or null.
    virtual const FirmwareInfo* identity() const { return nullptr; }
    /// Posts the outcome of the read to the saver itself.
    void postResult(int code);
    /// The command as its menu names it, for the box of a read that stopped short.
    virtual wxString commandName() const { return "Save EEPROM cfg"; }
    /// Gives back what the read runs on the link (the bound passed while it waited).
    virtual void endTransfer() {}

    EepromImage::Buffer m_image{};
    unsigned m_valid = 0;
    wxString m_dumpFile;
    /// Why the read failed, for the user; empty when nothing more is known.
    wxString m_failureReason;

private:
    void onGeneralEvent(GeneralEvent& event);
    void fail(Result result, const wxString& userLine, const wxString& message);
    /// The read stopped short after it began: its window goes and one box names the command and why.
    void endShort(Result result, const wxString& why);
    void closeProgress();

    EepromLayout m_layout;
    bool m_prepared = false;
    bool m_failureShown = false;
    Result m_result = RUNNING;
    wxString m_cfgFile;
    std::unique_ptr<EepromSaveProgressIF> m_progress;
    std::function<wxDateTime()> m_clock;
    /// The read's end and its bound, from save() on.
    std::unique_ptr<OperationEnd> m_end;
};

/// Reads the EEPROM of the connected ECU through the transfer controller.
class EepromCfgSaverK7 : public EepromCfgSaverBase
{
public:
    /// `info` is the connected device's identity (its lines go into both files' headers); not owned. `unit`
    /// is the ECU the save was given for: its EEPROM only is read.
    EepromCfgSaverK7(QuorDeviceControllerBase* device, const FirmwareInfo* info, OperationUnit unit);
    ~EepromCfgSaverK7() override;

    /// True once the ECU is back in its mode and nothing more is reported.
    bool isFinished() const;

protected:
    void getEepromData() override;
    wxString toString() const override { return "ECU"; }
    const FirmwareInfo* identity() const override { return m_info; }
    wxString commandName() const override;
    void endTransfer() override;

private:
    void onEepromRawDataEvent(EepromRawDataEvent& event);

    QuorDeviceControllerBase* m_device;
    const FirmwareInfo* m_info;
    OperationUnit m_unit;
    std::unique_ptr<EepromTriggerFrameController> m_transfer;
};

/// Converts a raw ".raweeprom" dump into a ".quorcfg2" file.
class EEpromConfigLoader : public EepromCfgSaverBase
{
public:
    explicit EEpromConfigLoader(const wxString& dumpPath);

protected:
    void getEepromData() override;
    wxString toString() const override { return "LOG"; }

private:
    wxString m_dumpPath;
};
