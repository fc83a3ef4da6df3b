# Read by cpack for each package it makes. For the Debian package: its Depends, worked out by
# dpkg-shlibdeps from the programs and the library that go into it (deb-elf-files.txt, written
# when the build is configured), as CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS would. CPack's own
# would also make a postinst and a postrm that run ldconfig, for any shared library below
# /usr/lib, the launcher's private one in /usr/lib/kestrin-launcher among them; but ldconfig
# serves only the loader's own folders, and the launcher loads its library by its path.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
file(STRINGS "${CPACK_KRL_DEB_ELF_FILES}" programs)
set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/debian")
file(TOUCH "${work}/debian/control") # dpkg-shlibdeps reads the source package's control file
execute_process(COMMAND dpkg-shlibdeps -O ${programs} WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE complaint)
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${complaint}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
