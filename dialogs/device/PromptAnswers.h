// The answers of the device prompts by name: what the user chose in "Save Config Warning", "Boot Mode
// Detected", "Trigger Frame Mode detected" and the questions of the ECU upload path ("Open QuorCfg",
// "Firmware Upload", "Upload Advanced", the changed configuration on a reconnect, the Zelta display's
// configuration after its firmware), and how a dialog's result id maps onto them.
#pragma once

/// "Save Config Warning": what to do when the configuration cannot be saved in its own format.
enum class SaveConfigAnswer
{
    WebTool,    ///< "Firmware web tool"
    Download,   ///< "Config Download" (online)
    DownloadTo, ///< "Config Download To ..." (online)
    MsqExport,  ///< "MSQ export" of what the program holds
    Cancel      ///< "Cancel", Escape or the window closed
};

/// "Boot Mode Detected" and "Trigger Frame Mode detected": keep the device in its mode or take it out.
enum class ModeAnswer
{
    Stay,  ///< "Stay"
    Leave, ///< "Leave"
    Closed ///< the question was closed without an answer
};

/// "Open QuorCfg": what to do with a configuration file opened while the ECU is connected.
enum class ConnectedConfigAnswer
{
    Upload,         ///< "Config upload"
    UploadAdvanced, ///< "Config Upload Advanced" (the table sets are asked next)
    Verify,         ///< "Config Verify"
    GoOffline,      ///< "Go offline", the file then opened offline
    Cancel          ///< "Cancel", Escape or the window closed
};

/// "Firmware Upload": the wizard or the plain upload.
enum class FirmwareUploadAnswer
{
    Wizard, ///< "Firmware Upload Wizard"
    Upload, ///< "Firmware Upload"
    Cancel  ///< "Cancel", Escape or the window closed
};

/// "Upload Advanced": the configuration sets an upload writes.
enum class UploadTarget
{
    TableA,     ///< table A only
    TableB,     ///< table B only
    BothTables, ///< table A and B
    Cancel      ///< "Cancel" or the window closed: nothing is uploaded
};

/// The edited configuration differs from the ECU's on a reconnect.
enum class DifferentConfigAnswer
{
    WriteEdits,    ///< write the edits to the ECU
    TakeEcuConfig, ///< drop the edits and take the ECU's configuration
    Closed         ///< the question was closed without an answer: the edits stay, unsent
};

/// The Zelta display's configuration was not saved before its firmware upload.
enum class ZeltaConfigAnswer
{
    EarlierConfig, ///< "Upload an earlier config"
    DefaultConfig, ///< "Upload a default firmware config"
    Skip           ///< "Skip config upload", or the window closed
};

/// The answer a "Save Config Warning" dialog's result id stands for.
SaveConfigAnswer saveConfigAnswerOf(int result);
/// The answer a mode prompt's result id stands for.
ModeAnswer modeAnswerOf(int result);
/// The answer an "Open QuorCfg" dialog's result id stands for.
ConnectedConfigAnswer connectedConfigAnswerOf(int result);
/// The answer a "Firmware Upload" dialog's result id stands for.
FirmwareUploadAnswer firmwareUploadAnswerOf(int result);
/// The answer the Zelta configuration helper's result id stands for.
ZeltaConfigAnswer zeltaConfigAnswerOf(int result);
/// The target an "Upload Advanced" choice stands for: `chosen` is the dialog's choice after OK (0 table
/// A, 1 table B, 2 both), -1 when it was not confirmed.
UploadTarget uploadTargetOf(int chosen);
/// The configuration sets the uploader writes for `target` (0 table A, 1 table B, 2 both); -1 for Cancel.
int uploadConfigTypeOf(UploadTarget target);
