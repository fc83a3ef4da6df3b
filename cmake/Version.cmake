# The program's version is the project()'s VERSION, and only that: the Windows version record
# (resources/launcher.rc), the packages and the manual pages all take it from here.
#   KRL_VERSION_NUMBERS  5,0,0,0  the record's FILEVERSION and PRODUCTVERSION
#   KRL_VERSION_TEXT     5.00     its version texts: major, then the minor in two digits
foreach(part MAJOR MINOR PATCH TWEAK)
    if(NOT PROJECT_VERSION_${part})
        set(PROJECT_VERSION_${part} 0)
    endif()
endforeach()
set(KRL_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
set(KRL_VERSION_MINOR_TEXT "${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_MINOR LESS 10)
    set(KRL_VERSION_MINOR_TEXT "0${PROJECT_VERSION_MINOR}")
endif()
set(KRL_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${KRL_VERSION_MINOR_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/config/Version.h.in ${PROJECT_BINARY_DIR}/config/Version.h @ONLY)
