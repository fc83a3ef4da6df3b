# Installs the build into a fresh folder and checks that a Linux desktop finds what it needs.
# cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(expected
    bin/kestrin-launcher
    bin/krreg
    bin/kestrin-launcher-menu-entry
    lib/kestrin-launcher/libkestrin-webview.so
    lib/kestrin-launcher/kestrin-winebridge.exe
    lib/kestrin-launcher/kestrin-wine-log
    share/man/man1/kestrin-launcher.1.gz
    share/man/man1/krreg.1.gz
    share/man/man1/kestrin-launcher-menu-entry.1.gz
    share/doc/kestrin-launcher/copyright
    share/applications/kestrin-launcher.desktop
    share/metainfo/invalid.kestrin_realm.launcher.metainfo.xml
    share/icons/hicolor/16x16/apps/kestrin-launcher.png
    share/icons/hicolor/32x32/apps/kestrin-launcher.png
    share/icons/hicolor/48x48/apps/kestrin-launcher.png
    share/icons/hicolor/64x64/apps/kestrin-launcher.png
    share/icons/hicolor/128x128/apps/kestrin-launcher.png
    share/icons/hicolor/256x256/apps/kestrin-launcher.png)
foreach(path ${expected})
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
# Each icon is a PNG of the size its folder names (the header's width and height).
foreach(size 16 32 48 64 128 256)
    file(READ "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/kestrin-launcher.png" header
         LIMIT 24 HEX)
    math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hex}" 2 -1 hex)
    string(LENGTH "${hex}" digits)
    while(digits LESS 8)
        string(PREPEND hex 0)
        math(EXPR digits "${digits} + 1")
    endwhile()
    if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${hex}${hex}")
        message(FATAL_ERROR "the ${size}x${size} icon is not a PNG of that size: ${header}")
    endif()
endforeach()
foreach(program kestrin-launcher krreg kestrin-launcher-menu-entry)
    execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE notRunnable)
    if(notRunnable)
        message(FATAL_ERROR "not runnable: bin/${program}")
    endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/kestrin-launcher.desktop" entry)
foreach(line "Type=Application" "Exec=kestrin-launcher" "Icon=kestrin-launcher")
    list(FIND entry "${line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks ${line}")
    endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
    execute_process(COMMAND "${VALIDATE}" "${PREFIX}/share/applications/kestrin-launcher.desktop"
                    RESULT_VARIABLE invalid OUTPUT_VARIABLE complaint ERROR_VARIABLE complaint)
    if(invalid)
        message(FATAL_ERROR "the desktop entry is not valid: ${complaint}")
    endif()
endif()
# The metainfo that software centres read, checked offline: its addresses are the server's.
execute_process(COMMAND appstreamcli validate --no-net
                        "${PREFIX}/share/metainfo/invalid.kestrin_realm.launcher.metainfo.xml"
                RESULT_VARIABLE invalid OUTPUT_VARIABLE complaint ERROR_VARIABLE complaint)
if(NOT invalid EQUAL 0)
    message(FATAL_ERROR "the AppStream metainfo is not valid: ${complaint}")
endif()
execute_process(COMMAND "${PREFIX}/bin/krreg" /? RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0 OR NOT usage MATCHES "krreg query")
    message(FATAL_ERROR "the installed store tool does not run")
endif()
file(REMOVE_RECURSE "${PREFIX}")
