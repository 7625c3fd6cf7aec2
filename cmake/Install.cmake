# Install rules: the programs, the library archive (libpanelkit.a, never
# libpanel.a, which is ncurses'), the public header as <panel/pan.h>, man
# pages, a pkg-config file and a CMake package configuration.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

foreach(program tarvex vistrel strafo)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(TARGETS panel EXPORT panelkitTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/panel/pan.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/panel)

foreach(section 1 3 5)
  file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.${section})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# Relative to the .pc file, so that an install under another prefix works.
file(RELATIVE_PATH PANELKIT_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/panelkit.pc.in ${PROJECT_BINARY_DIR}/panelkit.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/panelkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(EXPORT panelkitTargets NAMESPACE panelkit:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/panelkit)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/panelkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/panelkitConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/panelkit)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/panelkitConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/panelkitConfig.cmake ${PROJECT_BINARY_DIR}/panelkitConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/panelkit)
