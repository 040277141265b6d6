quor_fuzz(compiled_record compiled)
quor_compiled_description(fuzz_compiled_record IniFile_Fixture 1.2.23
    ${CMAKE_SOURCE_DIR}/tests/compiled/data/fixture.ini ${CMAKE_SOURCE_DIR}/tests/compiled/data/fixture-cases.txt)
