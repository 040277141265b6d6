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
