# The Wine bridge for the Linux launcher: cross-built with MinGW-w64 as a project of its own, put
# beside the launcher program in the build tree and installed beside the browser engine's library.
find_program(KRL_MINGW_CXX i686-w64-mingw32-g++-posix)
if(NOT KRL_MINGW_CXX)
    message(WARNING "No MinGW-w64 (i686-w64-mingw32-g++-posix): the Wine bridge is not built, "
                    "and \"Play VKR\" cannot start a Windows client")
    return()
endif()
include(ExternalProject)
set(KRL_WINE_BRIDGE_FILE ${PROJECT_BINARY_DIR}/app/kestrin-winebridge.exe)
# With the tests or the benches (every build with the window), the Windows stand-in client too:
# the Wine Play bench runs it as the client.
if(KRL_BUILD_TESTS OR NOT KRL_CORE_ONLY)
    set(KRL_WINSTANDIN ON)
else()
    set(KRL_WINSTANDIN OFF)
endif()
set(KRL_WINSTANDIN_FILE ${PROJECT_BINARY_DIR}/winebridge-win32/winstandin/vkr-winstandin.exe)
ExternalProject_Add(winebridge-exe
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/winebridge
    BINARY_DIR ${PROJECT_BINARY_DIR}/winebridge-win32
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw32.cmake
               -DCMAKE_BUILD_TYPE=Release -DKRL_WINSTANDIN=${KRL_WINSTANDIN}
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different
                    <BINARY_DIR>/kestrin-winebridge.exe ${KRL_WINE_BRIDGE_FILE}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${KRL_WINE_BRIDGE_FILE} ${KRL_WINSTANDIN_FILE})
include(GNUInstallDirs)
install(PROGRAMS ${KRL_WINE_BRIDGE_FILE} DESTINATION lib/kestrin-launcher)
