# quor_module(): declares one module of the program as a static library.
#
#   quor_module(<name> [DIR <folder>] [SOURCES <files...>] [GLOB <patterns...>]
#               [DEPS <modules...>] [LIBS <libraries...>] [PCH <headers...>] [NO_PCH]
#               [NO_UNITY <files...>])
#
# DEPS names other modules; each must be declared before this one, which keeps the module
# graph one-directional (the order of add_subdirectory in the top CMakeLists.txt is the
# architecture's picture). LIBS names system libraries (wx::base, SQLite::SQLite3, ...).
# Headers are included from the source root: #include "common/Logger.h".
#
# With QUOR_UNITY (the default) a module's sources compile in batches of QUOR_UNITY_BATCH files, each
# batch one translation unit: the headers are parsed once per batch instead of once per file. A file
# whose file-local names or macros clash with a neighbour's is listed under NO_UNITY (relative to DIR)
# and compiles on its own (scripts/unity-clashes.py lists candidates). Turn QUOR_UNITY off to find such
# clashes or to get one object per file while editing. The test executables stay one object per file:
# their files share many helper names.

option(QUOR_UNITY "Compile each module's sources in batches (unity build)" ON)
set(QUOR_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
# The sanitizer tree compiles the modules (and the fuzz targets' readers) in batches twice as large: there
# every inline function and template a batch uses is instrumented and generated again in each batch, and
# fewer batches generate them fewer times. Cold, two processors, no compiler cache: the objects of common,
# data, loghistory, rtdatastat, firmware, rtdatastat_ui and gauges took 264 processor seconds in batches of
# 8 and 236 in batches of 16. The tests keep QUOR_UNITY_BATCH: their files share helper names.
if(QUOR_SANITIZE)
    set(_quor_module_batch 16)
else()
    set(_quor_module_batch ${QUOR_UNITY_BATCH})
endif()
set(QUOR_MODULE_UNITY_BATCH ${_quor_module_batch} CACHE STRING "Source files per unity batch of a module")

# quor_unity(<target> [BATCH <files per batch>] [<excluded files...>]): batches the target's sources when
# QUOR_UNITY is on, QUOR_UNITY_BATCH files a batch unless BATCH says otherwise.
function(quor_unity target)
    if(NOT QUOR_UNITY)
        return()
    endif()
    cmake_parse_arguments(U "" "BATCH" "" ${ARGN})
    if(NOT U_BATCH)
        set(U_BATCH ${QUOR_UNITY_BATCH})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${U_BATCH})
    if(U_UNPARSED_ARGUMENTS)
        set_source_files_properties(${U_UNPARSED_ARGUMENTS} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

set(QUOR_DEFAULT_PCH
    <wx/string.h> <wx/arrstr.h> <wx/variant.h> <wx/event.h> <wx/thread.h> <wx/hashmap.h>
    <wx/datetime.h> <wx/filename.h>
    <string> <vector> <map> <memory> <functional> <algorithm> <mutex> <atomic>)

# The window modules' and window tests' sources also take the wx window headers most of them include:
# parsing those was a third to a half of the processor time of a window module's batch.
set(QUOR_GUI_PCH ${QUOR_DEFAULT_PCH}
    <wx/app.h> <wx/frame.h> <wx/dialog.h> <wx/panel.h> <wx/sizer.h> <wx/stattext.h> <wx/textctrl.h>
    <wx/button.h> <wx/combobox.h> <wx/checkbox.h> <wx/menu.h> <wx/log.h> <wx/settings.h> <wx/timer.h>
    <wx/msgdlg.h> <wx/bitmap.h> <wx/image.h> <wx/dcmemory.h> <wx/dcbuffer.h>)

# One precompiled header for every module that takes the default list (and one for the window modules, those
# that name wx::gui under LIBS), built once from an anchor file instead of once per module. The modules
# differ only in flags the compilers do not check a precompiled header against (include folders, the
# drawing modules' -fno-sanitize=shift-base).
# HEADLESS: compiled without the window library's declarations, as the headless modules are.
function(_quor_module_pch name lib)
    cmake_parse_arguments(P "HEADLESS" "" "" ${ARGN})
    add_library(${name} STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch_anchor.cpp)
    target_link_libraries(${name} PRIVATE ${lib})
    target_precompile_headers(${name} PRIVATE ${P_UNPARSED_ARGUMENTS})
    if(NOT lib STREQUAL "wx::gui")
        target_compile_options(${name} PRIVATE ${QUOR_FUZZ_COVERAGE})
    endif()
    if(P_HEADLESS)
        target_compile_definitions(${name} PRIVATE wxUSE_GUI=0)
    endif()
    if(QUOR_FUZZ AND NOT QUOR_TESTS)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

define_property(GLOBAL PROPERTY QUOR_MODULES BRIEF_DOCS "declared modules" FULL_DOCS "declared modules")
set_property(GLOBAL PROPERTY QUOR_MODULES "")

function(quor_module name)
    cmake_parse_arguments(M "NO_PCH" "DIR" "SOURCES;GLOB;DEPS;LIBS;PCH;NO_UNITY" ${ARGN})
    get_property(_known GLOBAL PROPERTY QUOR_MODULES)
    if(name IN_LIST _known)
        message(FATAL_ERROR "module '${name}' is declared twice")
    endif()
    foreach(dep IN LISTS M_DEPS)
        if(NOT dep IN_LIST _known)
            message(FATAL_ERROR "module '${name}' may not use '${dep}': it is declared later or not at all "
                                "(a module uses only those above it in the top-level list)")
        endif()
    endforeach()

    if(NOT M_DIR)
        set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(_sources "")
    foreach(s IN LISTS M_SOURCES)
        list(APPEND _sources ${M_DIR}/${s})
    endforeach()
    foreach(pattern IN LISTS M_GLOB)
        file(GLOB _found CONFIGURE_DEPENDS ${M_DIR}/${pattern})
        list(APPEND _sources ${_found})
    endforeach()
    list(REMOVE_DUPLICATES _sources)

    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS})
    if(M_PCH)
        target_precompile_headers(${name} PRIVATE ${M_PCH})
    elseif(NOT M_NO_PCH AND "wx::gui" IN_LIST M_LIBS)
        if(NOT TARGET quor_module_gui_pch)
            _quor_module_pch(quor_module_gui_pch wx::gui ${QUOR_GUI_PCH})
        endif()
        target_precompile_headers(${name} REUSE_FROM quor_module_gui_pch)
    elseif(NOT M_NO_PCH)
        if(NOT TARGET quor_module_pch)
            _quor_module_pch(quor_module_pch wx::base HEADLESS ${QUOR_DEFAULT_PCH})
        endif()
        target_precompile_headers(${name} REUSE_FROM quor_module_pch)
    endif()
    set(_solo "")
    foreach(s IN LISTS M_NO_UNITY)
        list(APPEND _solo ${M_DIR}/${s})
    endforeach()
    quor_unity(${name} BATCH ${QUOR_MODULE_UNITY_BATCH} ${_solo})
    # Coverage for the fuzz targets when the sanitizer build links them too (QUOR_FUZZ_COVERAGE, top level):
    # the targets link no window module, so those (the ones naming wx::gui, on the window headers'
    # precompiled header) and the tests running them are left without it.
    if(NOT "wx::gui" IN_LIST M_LIBS)
        target_compile_options(${name} PRIVATE ${QUOR_FUZZ_COVERAGE})
        # A headless module is compiled without the window library's declarations, so a window class used
        # there is a compile error, as a use of a later module is a configure error; including a window
        # header stops the compile with a message that says so (cmake/HeadlessGuard.cmake).
        target_compile_definitions(${name} PRIVATE wxUSE_GUI=0)
        quor_headless_guard(${name})
    endif()
    if(QUOR_FUZZ AND NOT QUOR_TESTS)
        # The fuzz build wants only what its targets link: a module no target uses is not compiled.
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUOR_MODULES ${name})
endfunction()
