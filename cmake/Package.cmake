# Debian packages through CPack (`make package`, no root needed): panelkit
# with the programs, libpanelkit-dev with the archive, header, pkg-config and
# CMake files. The programs' Depends come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME panelkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Panel toolkit developers <panelkit@invalid>" CACHE STRING
  "Maintainer of the Debian packages")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs without their debug information (archives are never stripped).
set(CPACK_STRIP_FILES ON)

# The first line of each description is the package's summary.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME panelkit)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "text-mode screen forms (panels) for terminal programs and scripts
vistrel shows a panel file and exits with the key that closed it, so shell
scripts can use panels; tarvex is a full-screen panel designer; strafo turns
a panel file into a C header.")

# A C program linked against the archive needs the C++ runtime's development
# link (libstdc++.so), which belongs to the compiler's own libstdc++ package.
set(PANEL_CXX_DEV_PACKAGE libstdc++-dev)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
  OUTPUT_VARIABLE stdcxx_so OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(IS_ABSOLUTE "${stdcxx_so}")
  # The link itself, not the runtime library it points to.
  cmake_path(NORMAL_PATH stdcxx_so)
  execute_process(COMMAND dpkg-query -S "${stdcxx_so}"
    OUTPUT_VARIABLE stdcxx_owner RESULT_VARIABLE stdcxx_found ERROR_QUIET)
  if(stdcxx_found EQUAL 0 AND stdcxx_owner MATCHES "^([^:,]+)")
    set(PANEL_CXX_DEV_PACKAGE ${CMAKE_MATCH_1})
  endif()
endif()

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpanelkit-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "panelkit (= ${PROJECT_VERSION}), libncurses-dev, ${PANEL_CXX_DEV_PACKAGE}, pkgconf | pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "static library and development files of the panel toolkit
The archive libpanelkit.a with <panel/pan.h>, a pkg-config module and a
CMake package (panelkit::panel, panel_embed).")

include(CPack)
