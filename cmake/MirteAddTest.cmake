# mirte_add_test(NAME LIBS lib...): one test program from tests/NAME.cpp, linked with the test
# support library and the given libraries, run offscreen by CTest.
function(mirte_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 TEST "" "" "LIBS")
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE testsupport ${TEST_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8"
        TIMEOUT 600)
endfunction()
