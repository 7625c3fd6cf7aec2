# Install rules: the programs, the library archive (libpanelkit.a, never
# libpanel.a, which is ncurses'), the public header as <panel/pan.h>, man
# pages, a pkg-config file and a CMake package with the embedding helper.
# Two components, as the Debian packages split them: the programs (and the
# pages a user of them reads) and the files a program needs to build on us.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

foreach(program tarvex vistrel)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  endif()
endforeach()
# strafo is exported too: panel_embed runs it in projects that find the package.
install(TARGETS strafo EXPORT panelkitTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

install(TARGETS panel EXPORT panelkitTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${PANEL_PUBLIC_INCLUDE}/panel/pan.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/panel COMPONENT dev)

foreach(section 1 3 5)
  file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.${section})
  if(section EQUAL 3)
    set(component dev)
  else()
    set(component programs)
  endif()
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()

# Relative to the .pc file, so that an install under another prefix works.
file(RELATIVE_PATH PANELKIT_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
# The C++ runtime goes on every link line, static or not: the archive is the
# only form of the library, and a C program is linked by the C compiler.
list(TRANSFORM PANEL_CXX_RUNTIME PREPEND "-l" OUTPUT_VARIABLE PANELKIT_PC_RUNTIME)
list(JOIN PANELKIT_PC_RUNTIME " " PANELKIT_PC_RUNTIME)
configure_file(${PROJECT_SOURCE_DIR}/cmake/panelkit.pc.in ${PROJECT_BINARY_DIR}/panelkit.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/panelkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

set(PANELKIT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/panelkit)
install(EXPORT panelkitTargets NAMESPACE panelkit:: DESTINATION ${PANELKIT_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/panelkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/panelkitConfig.cmake INSTALL_DESTINATION ${PANELKIT_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/panelkitConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/panelkitConfig.cmake ${PROJECT_BINARY_DIR}/panelkitConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/PanelEmbed.cmake
  DESTINATION ${PANELKIT_CMAKE_DIR} COMPONENT dev)
