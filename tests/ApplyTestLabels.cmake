# Run by CTest (not at configure time) after a test executable's tests are listed: gives each test of
# QUOR_LABEL_TESTS its labels from tests/TestLabels.cmake (beside QUOR_LABEL_MODULE and any of
# QUOR_LABEL_EXTRA) and what they mean for the scheduling. A test
# without a wait or pointer label counts as compute-bound and takes two slots of `ctest -j`; one that drives
# the display's pointer runs alone.
cmake_policy(VERSION 3.25)
set(_quor_label_rules "")
function(quor_label label regex why)
    set(_quor_label_rules ${_quor_label_rules} "${label}" "${regex}" PARENT_SCOPE)
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/TestLabels.cmake")

foreach(_test IN LISTS QUOR_LABEL_TESTS)
    set(_labels ${QUOR_LABEL_MODULE} ${QUOR_LABEL_EXTRA})
    set(_rules ${_quor_label_rules})
    while(_rules)
        list(POP_FRONT _rules _label _regex)
        if(_test MATCHES "${_regex}" AND NOT _label IN_LIST _labels)
            list(APPEND _labels ${_label})
        endif()
    endwhile()
    # The waiting tests start first (CTest orders a run without earlier timings by COST), so their waits
    # overlap the compute-bound mass instead of trailing it.
    if("pointer" IN_LIST _labels)
        set(_slots RESOURCE_LOCK display_pointer RUN_SERIAL TRUE PROCESSORS 1)
    elseif("wait" IN_LIST _labels)
        set(_slots PROCESSORS 1 COST 100)
    else()
        set(_slots PROCESSORS 2)
    endif()
    if("long" IN_LIST _labels)
        list(APPEND _slots TIMEOUT 900)
    endif()
    set_tests_properties("${_test}" PROPERTIES LABELS "${_labels}" ${_slots})
endforeach()
