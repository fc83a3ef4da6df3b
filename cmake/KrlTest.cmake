# Tests are GoogleTest programs registered with CTest. On a cross build the programs run through
# CMAKE_CROSSCOMPILING_EMULATOR (Wine), which add_test applies by itself.
if(CMAKE_CROSSCOMPILING)
    # No GoogleTest package for the target: build it from Debian's sources.
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
endif()

# krl_add_test(NAME [DISPLAY] SOURCES... LIBS libs... [ENV VAR=value...] [LABELS label...])
# DISPLAY: the test puts windows on the shared X display, so it runs alone there.
function(krl_add_test name)
    cmake_parse_arguments(T "DISPLAY" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
    if(NOT CMAKE_CROSSCOMPILING)
        target_link_libraries(${name} PRIVATE Threads::Threads)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}" LABELS "${T_LABELS}"
                         TIMEOUT 600)
    if(T_DISPLAY)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
    endif()
endfunction()
find_package(Threads REQUIRED)
