# The labels of tests/TestLabels.cmake and what they mean for the scheduling. Included by the test
# discovery (tests/DiscoverTests.cmake, run by CTest after it has listed a test executable's tests) and by
# tests/CMakeLists.txt for the tests added by hand, which name theirs in QUOR_LABEL_TESTS: each gets its
# labels from the table (beside QUOR_LABEL_MODULE and any of QUOR_LABEL_EXTRA) at once. A test without a
# wait label counts as compute-bound and takes two slots of `ctest -j`; one that drives the display's
# pointer runs on a display of its own, one such test at a time.
cmake_policy(VERSION 3.25)
set(_quor_label_rules "")
function(quor_label label regex why)
    set(_quor_label_rules ${_quor_label_rules} "${label}" "${regex}" PARENT_SCOPE)
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/TestLabels.cmake")

# A test with one of these labels runs in a process of its own: its waits, its pointer, its long time-out
# or its pacing would hold up or disturb the tests beside it. The others of a test suite share one.
set(QUOR_OWN_PROCESS_LABELS wait pointer long paced own_process)

# quor_test_labels(<CTest name> <var>): the module's labels and those the table gives the test.
function(quor_test_labels test var)
    set(_labels ${QUOR_LABEL_MODULE} ${QUOR_LABEL_EXTRA})
    set(_rules ${_quor_label_rules})
    while(_rules)
        list(POP_FRONT _rules _label _regex)
        if(test MATCHES "${_regex}" AND NOT _label IN_LIST _labels)
            list(APPEND _labels ${_label})
        endif()
    endwhile()
    set(${var} ${_labels} PARENT_SCOPE)
endfunction()

# quor_test_slots(<labels> <var>): the scheduling properties of a test with these labels.
function(quor_test_slots labels var)
    # The waiting tests start first (CTest orders a run without earlier timings by COST), so their waits
    # overlap the compute-bound mass instead of trailing it.
    if("pointer" IN_LIST labels)
        # Each runs on a display of its own (tests/support/own_display.sh), so the other tests go on beside
        # it; the lock keeps the pointer tests, timed at a user's pace, from crowding each other.
        # They start with the waiting ones: one at a time, they were the last half-minute and more of a
        # two-processor run when started after the rest (72 s of the sanitizer stage's end, one processor idle).
        set(_slots RESOURCE_LOCK display_pointer PROCESSORS 2 COST 100)
    elseif("wait" IN_LIST labels)
        set(_slots PROCESSORS 1 COST 100)
    elseif("app" IN_LIST labels OR "app_scripts" IN_LIST labels)
        # The started program's tests are the longest compute-bound entries (half the sanitizer stage's
        # processor time, up to 140 s an entry there): they start right after the waiting ones, so that on
        # two processors none of them is started last and runs on alone after the rest have ended.
        set(_slots PROCESSORS 2 COST 50)
    else()
        set(_slots PROCESSORS 2)
    endif()
    if("long" IN_LIST labels)
        # The longest computations start before everything else: started last, on two processors one of
        # them would run for minutes after the rest of the suite has ended.
        # (Its time-out is scaled by the instrumented trees' factor in the discovery; the entries added
        # by hand in tests/CMakeLists.txt are scaled there.)
        set(_long_timeout 900)
        if(DEFINED QUOR_TIMEOUT_FACTOR)
            math(EXPR _long_timeout "900 * ${QUOR_TIMEOUT_FACTOR}")
        endif()
        list(APPEND _slots TIMEOUT ${_long_timeout} COST 1000)
    endif()
    set(${var} ${_slots} PARENT_SCOPE)
endfunction()

foreach(_test IN LISTS QUOR_LABEL_TESTS)
    quor_test_labels("${_test}" _labels)
    quor_test_slots("${_labels}" _slots)
    set_tests_properties("${_test}" PROPERTIES LABELS "${_labels}" ${_slots})
endforeach()
