# Run by CTest before it runs anything (the file tests/CMakeLists.txt generates for each test executable
# sets the QUOR_DISCOVER_* variables and includes this one): lists the executable's tests with
# --gtest_list_tests (window test programs need the display for that too), keeps the list until the
# executable is rebuilt, and adds the CTest entries:
#   - a test with a label of QUOR_OWN_PROCESS_LABELS (tests/ApplyTestLabels.cmake) gets an entry of its own,
#     named like the test ("Suite.Name", "Prefix/Suite.Name/<value>"), with its labels and slots;
#   - the other tests of a suite share one process: one entry named like the suite runs them by their exact
#     names (a labelled test of the same suite does not run twice), split into "Suite#1", "Suite#2"... of at
#     most QUOR_GROUP_SIZE tests each, so the parallelism and the run's tail stay bounded. Its labels are the
#     module's and every label its tests get; its time-out grows with the number of tests.
# QUOR_TEST_PER_PROCESS=1 in the environment of ctest (or -DQUOR_TEST_PER_PROCESS=ON at configure time)
# gives every test an entry and a process of its own again, for hunting a test that depends on another.
# An executable that cannot list its tests shows as the failing entry test_<module>_NOT_LISTED with what it
# printed; one not built as test_<module>_NOT_BUILT.
cmake_policy(VERSION 3.25)

# The entry of an executable that failed to list its tests: it prints the executable's output and fails.
if(DEFINED QUOR_LISTING_FAILURE)
    file(READ "${QUOR_LISTING_FAILURE}" _message)
    message(FATAL_ERROR "${_message}")
endif()

set(QUOR_LABEL_TESTS "")
include("${CMAKE_CURRENT_LIST_DIR}/ApplyTestLabels.cmake")

set(QUOR_GROUP_SIZE 25)
# The instrumented trees' factor on every time-out (tests/CMakeLists.txt).
if(NOT DEFINED QUOR_TIMEOUT_FACTOR)
    set(QUOR_TIMEOUT_FACTOR 1)
endif()
math(EXPR _own_timeout "120 * ${QUOR_TIMEOUT_FACTOR}")
set(_target test_${QUOR_LABEL_MODULE})
set(_per_process "${QUOR_DISCOVER_PER_PROCESS}")
if(DEFINED ENV{QUOR_TEST_PER_PROCESS})
    set(_per_process "$ENV{QUOR_TEST_PER_PROCESS}")
endif()
# QUOR_DISCOVER_FIRST_ROW (the instrumented trees' whole-program tests, tests/CMakeLists.txt): of a
# parameterized test only its first row gets an entry; the plain tree runs every row. QUOR_TEST_ALL_ROWS=1
# in the environment of ctest runs every row here too.
set(_first_row "${QUOR_DISCOVER_FIRST_ROW}")
if("$ENV{QUOR_TEST_ALL_ROWS}" STREQUAL "1")
    set(_first_row FALSE)
endif()

if(NOT EXISTS "${QUOR_DISCOVER_EXE}")
    add_test(${_target}_NOT_BUILT ${_target}_NOT_BUILT)
    return()
endif()

# The list, kept beside the executable until it is rebuilt.
set(_list "${QUOR_DISCOVER_DIR}/${_target}_tests.txt")
if(NOT EXISTS "${_list}" OR "${QUOR_DISCOVER_EXE}" IS_NEWER_THAN "${_list}")
    execute_process(COMMAND "${QUOR_DISCOVER_EXE}" --gtest_list_tests
                    WORKING_DIRECTORY "${QUOR_DISCOVER_DIR}"
                    TIMEOUT 60
                    OUTPUT_VARIABLE _output
                    ERROR_VARIABLE _errors
                    RESULT_VARIABLE _result)
    if(NOT _result STREQUAL "0")
        file(REMOVE "${_list}")
        set(_failure "${QUOR_DISCOVER_DIR}/${_target}_not_listed.txt")
        file(WRITE "${_failure}" "${QUOR_DISCOVER_EXE} --gtest_list_tests failed (${_result}):\n"
                                 "${_output}${_errors}")
        add_test(${_target}_NOT_LISTED "${QUOR_DISCOVER_CMAKE}" -DQUOR_LISTING_FAILURE=${_failure}
                 -P "${CMAKE_CURRENT_LIST_FILE}")
        set_tests_properties(${_target}_NOT_LISTED PROPERTIES LABELS "${QUOR_LABEL_MODULE}")
        return()
    endif()
    file(WRITE "${_list}" "${_output}")
endif()
file(READ "${_list}" _output)

# The listing as a CMake list: brackets and semicolons (of printed parameters) stand in placeholders
# until a name is used.
string(REPLACE "[" "<quor_osb>" _output "${_output}")
string(REPLACE "]" "<quor_csb>" _output "${_output}")
string(REPLACE ";" "<quor_sc>" _output "${_output}")
string(REPLACE "\n" ";" _output "${_output}")
function(quor_unescape var)
    set(_s "${${var}}")
    string(REPLACE "<quor_osb>" "[" _s "${_s}")
    string(REPLACE "<quor_csb>" "]" _s "${_s}")
    string(REPLACE "<quor_sc>" "\;" _s "${_s}")
    set(${var} "${_s}" PARENT_SCOPE)
endfunction()

# quor_add_own_entry(<CTest name> <gtest name> <labels>...)
function(quor_add_own_entry name gtest_name)
    quor_unescape(name)
    # A test that drives the pointer runs on a display of its own.
    set(_command "${QUOR_DISCOVER_EXE}" "--gtest_filter=${gtest_name}" --gtest_also_run_disabled_tests)
    if("pointer" IN_LIST ARGN)
        list(PREPEND _command bash "${CMAKE_CURRENT_LIST_DIR}/support/own_display.sh")
    endif()
    add_test("${name}" ${_command})
    quor_test_slots("${ARGN}" _slots)
    set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${QUOR_DISCOVER_DIR}" TIMEOUT ${_own_timeout}
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" LABELS "${ARGN}" ${_slots})
endfunction()

set(_suites "")
set(_suite "")
foreach(_line IN LISTS _output)
    if(_line STREQUAL "")
        continue()
    endif()
    if(NOT _line MATCHES "^  ")
        # A suite: "Suite.", "Prefix/Suite.", or "Suite/0.  # TypeParam = int" of a typed one.
        string(REGEX REPLACE "\\.( *#.*)?$" "" _suite "${_line}")
        if(_line MATCHES "#")
            string(REGEX REPLACE "/.*" "" _pretty_suite "${_line}")
            string(REGEX REPLACE ".*/[0-9]+[ .#]+TypeParam = (.*)" "\\1" _type "${_line}")
            set(_type "<${_type}>")
        else()
            set(_pretty_suite "${_suite}")
            set(_type "")
        endif()
        string(REGEX REPLACE "^DISABLED_" "" _pretty_suite "${_pretty_suite}")
        string(MAKE_C_IDENTIFIER "${_pretty_suite}" _key)
        if(NOT DEFINED _members_${_key})
            list(APPEND _suites "${_pretty_suite}")
            set(_members_${_key} "")
            set(_labels_${_key} "")
        endif()
        continue()
    endif()
    # A test: "Name", "Name/0  # GetParam() = 4800" of a parameterized one, or "Name/Firmware1190  #
    # GetParam() = 32-byte object <37-8E …>" of one whose parameters are named. Its CTest name is the test's
    # own name up to the comment, so that it stays the same from build to build; an unnamed parameter that
    # prints as one plain word (a number, an enumerator) stands in for its index, as GoogleTest's own
    # discovery shows it.
    string(STRIP "${_line}" _test)
    string(REGEX REPLACE " +#.*" "" _pretty_test "${_test}")
    if(_test MATCHES "^[^#]*/[0-9]+ +# GetParam\\(\\) = ([A-Za-z0-9_.:+-]+)$")
        string(REGEX REPLACE "/[0-9]+$" "/${CMAKE_MATCH_1}" _pretty_test "${_pretty_test}")
    endif()
    string(REGEX REPLACE "^DISABLED_" "" _pretty_test "${_pretty_test}")
    string(REGEX REPLACE " +#.*" "" _test "${_test}")
    set(_name "${_pretty_suite}.${_pretty_test}${_type}")
    set(_gtest_name "${_suite}.${_test}")
    quor_unescape(_gtest_name)
    quor_test_labels("${_name}" _labels)
    if(_suite MATCHES "^DISABLED_" OR _test MATCHES "^DISABLED_")
        # Left out of every run, as CTest shows a disabled test.
        quor_add_own_entry("${_name}" "${_gtest_name}" ${_labels})
        quor_unescape(_name)
        set_tests_properties("${_name}" PROPERTIES DISABLED TRUE)
        continue()
    endif()
    # A later row of a value-parameterized test ("Prefix/Suite.Name/<row>") when only the first runs.
    if(_first_row AND _type STREQUAL "" AND _suite MATCHES "/" AND _test MATCHES "^(.+)/[^/]+$")
        string(MAKE_C_IDENTIFIER "${_suite}.${CMAKE_MATCH_1}" _row_key)
        if(DEFINED _row_seen_${_row_key})
            continue()
        endif()
        set(_row_seen_${_row_key} TRUE)
    endif()
    set(_own "${_per_process}")
    foreach(_label IN LISTS QUOR_OWN_PROCESS_LABELS)
        if(_label IN_LIST _labels)
            set(_own TRUE)
        endif()
    endforeach()
    if(_own)
        quor_add_own_entry("${_name}" "${_gtest_name}" ${_labels})
    else()
        list(APPEND _members_${_key} "${_gtest_name}")
        list(APPEND _labels_${_key} ${_labels})
    endif()
endforeach()

# One entry per suite (or per chunk of a large one) of the tests that share a process.
foreach(_suite IN LISTS _suites)
    string(MAKE_C_IDENTIFIER "${_suite}" _key)
    set(_rest ${_members_${_key}})
    set(_labels ${_labels_${_key}})
    unset(_members_${_key})
    unset(_labels_${_key})
    list(LENGTH _rest _count)
    if(_count EQUAL 0)
        continue()
    endif()
    quor_unescape(_suite)
    # Two executables with a suite of the same name keep both entries apart.
    if("${_suite}" IN_LIST QUOR_GROUP_NAMES)
        set(_suite "${_suite}@${_target}")
    endif()
    list(APPEND QUOR_GROUP_NAMES "${_suite}")
    list(REMOVE_DUPLICATES _labels)
    math(EXPR _chunks "(${_count} + ${QUOR_GROUP_SIZE} - 1) / ${QUOR_GROUP_SIZE}")
    math(EXPR _size "(${_count} + ${_chunks} - 1) / ${_chunks}")
    set(_chunk 0)
    while(_rest)
        math(EXPR _chunk "${_chunk} + 1")
        list(SUBLIST _rest 0 ${_size} _tests)
        list(LENGTH _tests _n)
        list(LENGTH _rest _left)
        if(_n LESS _left)
            list(SUBLIST _rest ${_n} -1 _rest)
        else()
            set(_rest "")
        endif()
        if(_chunks EQUAL 1)
            set(_entry "${_suite}")
        else()
            set(_entry "${_suite}#${_chunk}")
        endif()
        list(JOIN _tests ":" _filter)
        add_test("${_entry}" "${QUOR_DISCOVER_EXE}" "--gtest_filter=${_filter}")
        # Two minutes for starting the program, half a minute for each test, at most the long tests' 900 s.
        math(EXPR _timeout "120 + 30 * ${_n}")
        if(_timeout GREATER 900)
            set(_timeout 900)
        endif()
        math(EXPR _timeout "${_timeout} * ${QUOR_TIMEOUT_FACTOR}")
        quor_test_slots("${_labels}" _slots)
        set_tests_properties("${_entry}" PROPERTIES WORKING_DIRECTORY "${QUOR_DISCOVER_DIR}"
                             TIMEOUT ${_timeout} LABELS "${_labels}" ${_slots})
    endwhile()
endforeach()
