# What CTest knows of the tests beyond their names: which ones mostly wait, which drive the display's real
# pointer and which prove only a timing figure. CTest reads this file after it has listed each test
# executable's tests (tests/DiscoverTests.cmake), so a new test that matches a line below carries its label
# without a new configure. A test labelled wait, pointer, long, paced or own_process runs in a process (a
# CTest entry) of its own; the other tests of a suite share one.
#
#   quor_label(<label> <regex on the CTest name> <why>)
#
# wait     Mostly waits: ptys paced at the wire rate, the simulated devices' time-outs and replugs, the web
#          server's stalls, wizards and windows run end to end over a link. Measured at 2-25 % of one
#          processor while they run. They take one slot of `ctest -j`, the others two, so `make test`
#          (twice as many slots as before) runs twice as many of them beside the compute-bound ones.
# pointer  Drives the display's one pointer and keyboard (XTest). Beside the other window tests their clicks
#          and pop-up menus were lost on a loaded machine: a window of another test mapped under the
#          pointer takes them. So each runs on a virtual display of its own (tests/support/own_display.sh),
#          one at a time (the resource lock "display_pointer"; DisplayInputLock when run by hand), while the
#          other tests go on.
# timing   Proves only how long something takes (its figure is in bench/). Left out of the sanitizer
#          stage (`make check`): instrumented code measures the instrumentation.
# long     Computes for long by design (every value of every case both ways): a time-out of 900 s instead of
#          120, since on two cold cores the run takes several times its 50 s. Left out of the sanitizer
#          stage: instrumented, the first three took about 720 processor seconds (a quarter of the whole stage,
#          and its last test to end even on 15 processors), and what they run instrumented is run there by
#          the compiled description's own tests (tests/compiled: the 1.2.23 class, its runtime, its
#          manager); the plain stage runs them whole.
# paced    Drives the real program through the window manager at a user's key timing against a device
#          paced at the wire rate. Left out of the sanitizer stage too: the instrumented program comes to
#          the keys later than that timing (the edit key is lost), so the run stays in the main stage; the
#          same paths run instrumented in the other online tests of the started program.
# own_process  Cannot share a process with the other tests of its suite (each line says why); it keeps the
#          slots of a compute-bound test.

# Device link over ptys and sockets, at the wire rate.
quor_label(wait "^(EndToEnd|LinkDefaults|LinkFixture|PacedRealtime|LineRates/PacedRealtimeAtRate)\\."
           "ptys paced at the wire rate, replugs, the ECU's silences")
quor_label(wait "^(CommunicationWorker|SerialPortScanner|TcpPortScanner|EcuSession)\\."
           "port scans and closes that wait on the simulated device's time-outs")
quor_label(wait "^(Boot[A-Za-z]*|SramTfFixture)\\.(.*(Silence|Fault|Lost|Wrong|Crc|Scattered|Reads|Verif).*)$"
           "bootloader and trigger-frame peers that stay silent until the time-out")
quor_label(wait "^WhileResuming/BootResumeEndToEnd\\."
           "verifies over the simulated ECU's pty while the link resumes, and the resume after them")
quor_label(wait "^EditsOverATakenLink\\."
           "a verify and a configuration download taking the link from a client with unsent edits over a pty")
quor_label(wait "^TriggerFrameDevice\\.APageTheEcuRefuses"
           "a connect step that fails on a lost page and the next detection after the controller's retry pause")
quor_label(wait "^ModbusSlaveLink\\.AStopOrStartAfterTheLineWent"
           "holds the worker that ended on a gone pty in its teardown for two seconds a road")
quor_label(wait "^(EepromLink|EepromCommands)\\." "EEPROM transfers over the simulated ECU's pty, its silences and refused mode switches")
quor_label(wait "^(UploadEndToEnd|FrontEndOverTheLink|DialogEndToEnd|OutputPanelsEndToEnd)\\."
           "uploads and dialogs end to end over a pty")
quor_label(wait "^[A-Za-z]*OverTheLink\\.|^(CbmvLink|OutputTestLink|OnlineFrame|FirmwareOnlineFrame|WideTableOnlineFrame|QuickLinkWait|AnswerTimeouts/RecordingCutOnline)\\."
           "output panels and the main window against the simulated ECU")
quor_label(wait "^(KnockTuneOnline|LogGraphRecordingOnline|ReconnectQuestionOnline)\\.|^LoadSources/KnockTuneTable\\."
           "the started program against the simulated ECU over a pty: live records, a knock evaluation and a recording")
quor_label(wait "^Links/SwitchedOffLink(InThePreferences)?\\."
           "the started program against the simulated ECU over a pty: the link switched off for several write time-outs, then on")
quor_label(wait "^Links/LinkGoneWhileNamed\\."
           "the started program against the simulated ECU over a pty: the link lost while a unit is named, then back")
quor_label(wait "^Cuts/StreamAfterCutOnline\\."
           "the started program against the simulated ECU over a pty: a recording cut by a replug, the live records counted after")
quor_label(wait "^Swaps/EcuSwapBehindOpenPort\\."
           "the started program through a relay whose ECU changes behind the open port, a silence between")
quor_label(wait "^(TableCursorsOnline|EcuSwapOnline)\\."
           "the first start's ECU over a pty: two editors of one table, and a replug to an ECU of other firmware")
quor_label(wait "^Firmwares/(UnburntOnline|UnburntPullOnline)\\."
           "the started program against the simulated ECU over a pty: uploads, burns, restarts and a replug")
quor_label(wait "^(UserPlacedDescriptionOnline|Firmwares/TuneVerifyOnline)\\."
           "the ECU of each kind of description over a pty: its verify, upload and saves")
quor_label(wait "^Firmwares/(LogThenEcuOnline|LogOpenedOnlineOften)\\.|^app_log_online_bus$"
           "logs opened over the simulated ECU's pty and the ECU chosen again: the link's stop, detection and page reads")
quor_label(wait "^(FirstStartOnline|WriteAnswersOnline)\\."
           "the first start's ECU over a pty: the switch to trigger frames, its pages and live data at the line rate")
quor_label(wait "^KeyringAtExit\\."
           "the started program's exit waiting for a keyring of the test's own, whose window the test holds")
quor_label(wait "^(OnlineMenuItems|MistypedPort|Roads/CommandsDuringTheRead)\\."
           "the started program over a pty or a missing port: card commands, a configuration dump, an EEPROM read, retries, commands held through a read of the pages")
# Web server time-outs.
quor_label(wait "^(WebFetch|WebServiceJobs|ReleaseCheck)\\." "the local web server's stalls and time-outs")
quor_label(wait "^(ReportUpload|ReportCheck)\\." "the local support service's silences and late answers")
# Wizards run end to end.
quor_label(wait "^(BootLoaderWizard[A-Za-z]*|BootLoaderCheckEndToEnd|GuidedEndToEnd|QuickEndToEnd)\\."
           "wizards run end to end over the link")
quor_label(wait "^(Flash|Package)/QuickEndToEnd[A-Za-z]*\\."
           "the quick upgrade end to end over the link, one flash fault or package per case")
quor_label(wait "^(QuickSaveGate|QuickConfigDownloadDirector|QuickFirmwareDirector|GuidedPackageDownload)\\."
           "wizard steps that wait on the link and the web server")
quor_label(wait "^(DeviceFrame|QuestionsFrame|TableEndToEnd|Table3DEndToEnd|TableWriteRoad|TuneFilesFrame)\\."
           "the main window and the table editors against the simulated ECU")
quor_label(wait "^(SmallWindows\\.InitialScreenLoader|ControllerTest\\.TheProgramsReplay|DialogsLayoutManager\\.AStoreThatCannotServe)"
           "a loader thread, a replay or a busy store waited out")
quor_label(wait "^(TipWindow\\.ShownAtOnce|WidgetBase\\.UnreachableFade|TipperTest\\.RepeatedMessages|FlagWidgetTest\\.AFlashingState)"
           "timers that run out in real time")

# The display's real pointer: the tests named Pointer* drive it (the house rule for such tests), and these
# whose names do not say so.
quor_label(pointer "\\.Pointer" "drives the display's pointer and keyboard")
quor_label(pointer "^EditModeTest\\." "the fixture holds the display's pointer for each of its tests")
quor_label(pointer "^app_first_start_gauges$"
           "clicks the real program's Play button through XTest and compares screenshots of the whole screen")
quor_label(pointer "^MainFrameStart\\.TheFiringOrderPageDrawsEveryChosenCylinderInsideItsBox$"
           "reads the firing-order boxes off the screen, where another test's window on the same display can lie over them")
quor_label(pointer "^QuestionsFrame\\."
           "types each box its key once that box holds the keyboard focus, which another test's window on the same display can take")
quor_label(pointer "^OnlineFrame\\.ReturnAnswersYesToTheExitQuestion"
           "types Return into each box of the close once it holds the keyboard focus, which another test's window on the same display can take (one run beside the other online tests waited 42 s for it)")
quor_label(pointer "^OnlineFrame\\.ReturnInTheRebootQuestionAnswersNo$"
           "types Return into the reboot question once it holds the keyboard focus, which another test's window on the same display can take (one run of twenty beside the other online tests never got it)")

# Timing figures only: none today. A test that only measures goes to bench/; one kept here for a reason
# is named on a line like
#   quor_label(timing "^Suite\\.Name$" "why it stays a test")
# The compiled description against the interpreted one over every harness case.
quor_label(long "^IniFileTester\\.(BothWaysAgreeOnEveryValueOfEveryCase|AValueChangedOnOneSideIsReported|RecordsAskedOutOfOrder|RecordsBeforeTheFirstFix)"
           "43 harness cases, each value both ways (the last over three logs)")
quor_label(long "^FirstStartCompiled\\."
           "the started program's Dev menu runs the 43 harness cases on the first start's sample")
quor_label(long "^ShippedDescriptionsMsq\\.AnEditOfAConstantThatSharesItsByteIsTakenOrEveryAliasIsNamed$"
           "every shared byte of every shipped description edited at three of its names, each file opened, verified and uploaded: under a minute plain, several instrumented; the instrumented stage runs the same reader in the MSQ reader's own tests and the started program's")
quor_label(long "^app_menu_bus_walk$"
           "picks each of the started program's menu entries over the accessibility bus and closes its window: about a minute plain, several instrumented, where the in-process menu walk runs every entry")
# The core job end to end through the started program.
quor_label(paced "^OnlineProgram\\.Pointer(TheCoreJob|AnEditLeftUnsent)"
           "the started program at a user's key timing over a paced link")
quor_label(own_process "^(DesktopSecrets\\.AKeyringWithoutALoginCollection|DesktopSecrets\\.AKeyringThatAsks|DesktopSecrets\\.ANewKeyringTakesOneAnswer|PreferencesDialog\\.OkWithAKeyringWithoutALoginCollection|PreferencesDialog\\.OkWithoutAKeyringAndASecretsFileTooLarge|PreferencesDialog\\.OkWhileTheKeyringAsks|KeyringAtExit\\.)"
    "starts a keyring without a login collection, while glib keeps one session bus a process for the shared keyring of the other secret tests")
# The window library's clipboard: a clipboard answer that arrives after the test that asked for it has
# ended reaches the next test of the process as an answer nobody waits for, and the library asserts.
quor_label(own_process "^PageMenuFixture\\." "asks the clipboard whether it holds a gauge set; a late answer would reach the next test")
# The help controllers live as long as the process and keep the book of its first start: a later start of
# the same process adds its own book from another test folder behind it, and the pages open from the first.
quor_label(own_process "^HelpBookStart\\.(F1OnATableEditorOfTheDashboard|F1InEachToolWindowOpensItsOwnPage)"
           "its start's help book must be the first the process's help controllers hold")
quor_label(own_process "^MainFrameStart\\.EveryToolWindowOpensOverItsOwnerUncutAndAnswersEscapeAndF1$"
           "its start's help book must be the first the process's help controllers hold")
quor_label(wait "^Kinds/CommandForItsEcu\\."
           "a command of each kind given as the simulated ECU's cable is pulled and plugged with another unit")
quor_label(wait "^NestedLoopInAScope\\."
           "a command's scope open around a nested loop as the simulated ECU's cable brings another unit")
quor_label(wait "^Cuts/CardCut\\."
           "the SD card's reads cut by a pull of the simulated ECU's cable, waiting for the link's time-outs and the unit that comes back (about a tenth of a processor while they run)")
quor_label(wait "^Cuts/CutOperation\\."
           "the started program over a pty: an operation over the link cut part-way, whatever comes back")
quor_label(wait "^Boxes/BoxOpenAsAUnitComes\\."
           "the started program over a pty: a command's box open as the cable goes and a unit comes")
