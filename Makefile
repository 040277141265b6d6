# QuorDesk: set-up, build and tests in one place.
#   make test   install what is missing, build, run every test
#   make check  the same tests built with AddressSanitizer + UndefinedBehaviorSanitizer
#   make tsan   the thread, pty and socket tests built with ThreadSanitizer
#   make fuzz   build the libFuzzer targets (clang) and run each for FUZZ_SECONDS
#   make bench  build and run the benchmarks
#   make format rewrite the C++ sources as clang-format writes them (CI checks it: make format-check)
#   make run    install what is missing, build the program and start it
#   make sim-ecu  a simulated ECU on a pseudo-terminal, for make run PORT=...

JOBS ?= $(shell nproc)
# CTest slots: a test labelled "wait" in tests/TestLabels.cmake (ptys at the wire rate, web time-outs,
# wizards end to end) takes one, any other two. So twice as many compute-bound tests run as there are
# processors, and up to four times as many waiting ones (every wait in a test is bounded generously).
TEST_JOBS ?= $(shell expr $(JOBS) \* 4)
FUZZ_SECONDS ?= 30
BUILD ?= build
# The optimised builds with debug information carry line tables only: backtraces and sanitizer and fuzzer
# reports still name file and line, compiling takes about a quarter less time and the objects a third of the
# space. DEBUG_INFO=-g gives full information for a debugger (or configure with CMAKE_BUILD_TYPE=Debug).
DEBUG_INFO ?= -g1
CMAKE_COMMON = -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
	-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $(DEBUG_INFO) -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $(DEBUG_INFO) -DNDEBUG"
export CCACHE_SLOPPINESS = pch_defines,time_macros,include_file_mtime,include_file_ctime
# The compiler cache takes a file's headers from the dependency list the compiler writes anyway (ninja asks
# for one) instead of running the preprocessor a second time: on a cold cache every compile paid about a sixth
# more processor time for that run; hits are the same.
export CCACHE_DEPEND ?= 1
export CCACHE_MAXSIZE ?= 12G

# Window tests need a display; without one they run inside a virtual X server.
XRUN = $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")

.PHONY: deps configure plain-compiler build test run sim-ecu check check-build asan-compiler tsan fuzz bench clean format format-check

deps:
	@bash scripts/install-deps.sh

# Every tree CI builds is compiled with clang: the plain one at -O2 in a seventh less processor time than with
# gcc (1,870 against 2,189 processor seconds cold), the instrumented one in a third less (1,878 against 2,756).
# CXX_COMPILER=g++ C_COMPILER=gcc builds the plain tree with gcc.
# A folder configured with another compiler earlier is configured afresh.
C_COMPILER ?= clang
CXX_COMPILER ?= clang++
plain-compiler:
	@[ ! -e $(BUILD)/CMakeCache.txt ] || grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?$(CXX_COMPILER)$$' $(BUILD)/CMakeCache.txt \
		|| rm -rf $(BUILD)

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=$(C_COMPILER) -DCMAKE_CXX_COMPILER=$(CXX_COMPILER)

configure: deps plain-compiler $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && $(XRUN) ctest --output-on-failure -j $(TEST_JOBS)

# The program starts from its build folder with the shipped files beside it; its settings, logs and the
# sample log live in RUN_ROOT (filled on the first run). PORT=/dev/ttyUSB0 sets the ECU's serial port and
# starts the program on the ECU; without a port it replays the sample (opening a log takes the link down).
RUN_ROOT ?= $(HOME)/.quordesk
PORT ?=
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target quordesk quordesk_sample_log
	mkdir -p $(BUILD)/app/config
	@# The shipped files beside the program follow the tree (a newer file replaces the build's copy).
	@cp -ru resources/config/. $(BUILD)/app/config/
	@mkdir -p $(BUILD)/app/graphics && cp -ru resources/graphics/. $(BUILD)/app/graphics/
	@mkdir -p $(BUILD)/app/help2 && cp -ru resources/help2/. $(BUILD)/app/help2/
	sample=$$(bash scripts/first-run.sh "$(RUN_ROOT)" $(BUILD)/app/quordesk_sample_log "$(PORT)") && \
		QUORDIR_RW="$(RUN_ROOT)" $(XRUN) $(BUILD)/app/quordesk $(if $(PORT),,-play "$$sample") $(ARGS)

# A simulated ECU on a pseudo-terminal: prints its port for `make run PORT=...` and runs until Ctrl-C.
sim-ecu: configure
	cmake --build $(BUILD) -j $(JOBS) --target quordesk_sim_ecu
	$(BUILD)/tests/quordesk_sim_ecu

# The sanitizer build is compiled with clang and holds the fuzz targets too: the modules they link carry the
# fuzzers' coverage instrumentation, so `make fuzz FUZZ_TREE=build-asan` (CI) links and runs the targets
# without compiling a third tree. A folder configured with another compiler earlier is configured afresh, one
# configured without the fuzz targets gets them.
asan-compiler:
	@[ ! -e build-asan/CMakeCache.txt ] || grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' build-asan/CMakeCache.txt \
		|| rm -rf build-asan
	@[ ! -e build-asan/CMakeCache.txt ] || grep -qs '^QUOR_FUZZ:BOOL=ON' build-asan/CMakeCache.txt \
		|| cmake -S . -B build-asan -DQUOR_FUZZ=ON

build-asan/build.ninja: | deps
	cmake -S . -B build-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DQUOR_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

# check-build compiles the sanitizer tree alone (CI runs it beside the plain tests), check builds and runs it.
check-build: deps asan-compiler build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)

check: check-build
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		$(XRUN) ctest --output-on-failure -j $(TEST_JOBS) -LE '^(timing|paced|long)$$'

# ThreadSanitizer: the modules with worker threads, ptys and sockets, the log reader's reading threads
# (comm_packets), the spark tester's capture ring, signal input and consumer threads (audio, data), the
# whole-log pass's formula workers (loghistory), and every feature module that runs a worker: the GPS,
# Modbus, SD-card and trigger-log links, the web transfers and the error-report jobs, each with its window
# tests; the statistics window's log pass (rtdatastat_ui), the log graph's statistics jobs (loggraph); and
# the notifications' controls, whose placement test on the smallest screen is an entry of its own; the
# preferences' store and the desktop keyring's keeper thread (config), the preferences window over it
# (firstwindows), the ECU link's windows (dialogs_device) and the started program against the simulated ECU
# (app: the write answers, the upload, the shared pages, the file commands); every module whose window tests
# drive a link or run beside a worker: the command scope and the one-question-at-a-time queue with the
# toolkit's own dialogs (common_ui), the firmware upload and its windows (firmware, firmware_ui), the guided
# and quick upgrades (wizards, setup_wizards), the EEPROM transfers (projects, projects_ui), the output test
# links (output_panels), the small tools' windows and the log buffer's saver (tools_ui, tools_core) and the
# small windows fed from a worker (widgets). Races reported inside the uninstrumented system libraries
# (GLib, GTK, libsecret) are listed by library in scripts/tsan.supp.
# The run leaves out the entries this tree does not build (an executable not in TSAN_TESTS: its discovered
# entry test_<module>_NOT_BUILT, a hand-added entry <entry>_NOT_BUILT, tests/entries_built), the scripts
# around the program's own executables (program) and, as the sanitizer stage does, the runs at a user's key
# timing (paced) and the long computations (long), tests/TestLabels.cmake says why.
TSAN_TESTS ?= test_common test_controls test_comm_link test_comm_device test_comm_packets test_data test_audio test_audio_ui test_loghistory \
	test_gps_core test_gps_ui test_modbus test_modbus_ui test_sdcard test_sdcard_ui test_triggerlog \
	test_triggerlog_ui test_web_core test_web_ui test_errorreport test_errorreport_ui \
	test_config test_firstwindows test_dialogs_device test_rtdatastat_ui test_loggraph test_app \
	test_common_ui test_firmware test_firmware_ui test_wizards test_setup_wizards test_projects test_projects_ui \
	test_output_panels test_tools_ui test_tools_core test_widgets
TSAN_FILTER ?= .
build-tsan/build.ninja: | deps
	cmake -S . -B build-tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_TSAN=ON

tsan: deps build-tsan/build.ninja
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan.supp" \
		$(XRUN) ctest --output-on-failure -j $(shell expr $(JOBS) \* 2) -E _NOT_BUILT -LE '^(program|paced|long)$$' -R '$(TSAN_FILTER)'

build-fuzz/build.ninja: | deps
	cmake -S . -B build-fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUOR_FUZZ=ON -DQUOR_TESTS=OFF

# The tree the fuzz targets are built in: build-fuzz, optimised and holding only the targets and what they
# link, for long runs; or FUZZ_TREE=build-asan, the sanitizer build's (at -O1, with assertions), which links
# them from the modules `make check` compiled: CI runs them there, a third clang tree less to compile.
FUZZ_TREE ?= build-fuzz
fuzz: deps $(if $(filter build-asan,$(FUZZ_TREE)),asan-compiler) $(FUZZ_TREE)/build.ninja
	cmake --build $(FUZZ_TREE) -j $(JOBS) --target fuzz_all
	@bash scripts/run-fuzz.sh $(FUZZ_TREE)/fuzz $(FUZZ_SECONDS)

build-bench/build.ninja: | deps
	cmake -S . -B build-bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DQUOR_BENCH=ON -DQUOR_TESTS=OFF

bench: deps build-bench/build.ninja
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && $(XRUN) "$$b" || exit 1; done

format: deps
	@bash scripts/check-format.sh --fix

# CI refuses a file clang-format would write otherwise.
format-check: deps
	@bash scripts/check-format.sh

clean:
	rm -rf build build-asan build-tsan build-fuzz build-bench
