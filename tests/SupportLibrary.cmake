# The tests' support library (simulated devices, fixtures, recording sinks): the test programs link it, and
# so do the benchmarks that drive a simulated device, also in a build folder without the tests.
find_package(GTest REQUIRED)
file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/support/*.cpp)
list(FILTER _support EXCLUDE REGEX "main\\.cpp$")
add_library(quor_test_support STATIC ${_support})
target_include_directories(quor_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quor_test_support PUBLIC common GTest::gmock Threads::Threads)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/support/WebTestServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/PymodbusSlave.cpp ${CMAKE_CURRENT_LIST_DIR}/support/UserPlacedEcu.cpp PROPERTIES
    COMPILE_DEFINITIONS QUOR_TEST_SUPPORT_DIR="${CMAKE_CURRENT_LIST_DIR}/support")

# The keyring's prompter for the tests of a keyring that asks the user (tests/support/PrivateKeyring.h).
pkg_check_modules(GCR_BASE REQUIRED IMPORTED_TARGET gcr-base-3)
add_executable(quordesk_test_prompter ${CMAKE_CURRENT_LIST_DIR}/tools/KeyringPrompterMain.cpp)
target_link_libraries(quordesk_test_prompter PRIVATE PkgConfig::GCR_BASE)
add_dependencies(quor_test_support quordesk_test_prompter)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/support/PrivateKeyring.cpp PROPERTIES
    COMPILE_DEFINITIONS QUOR_TEST_PROMPTER="$<TARGET_FILE:quordesk_test_prompter>")
