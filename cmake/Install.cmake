# Installs the headers, the libraries, the module and a CMake package, so that
# another project writes
#   find_package(urllabel CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE urllabel::urllabel)
# The framework (urllabel::vcl), its Qt backend (urllabel::vcl_qt), the design
# interface (urllabel::vcl_design) and the design-time module
# (urllabel::urllabel_design) are targets of their own.
include(CMakePackageConfigHelpers)

set(URLLABEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/urllabel)
set(URLLABEL_EXPORTED vcl vcl_design urllabel urllabel_design)
if(URLLABEL_WITH_QT)
  list(APPEND URLLABEL_EXPORTED vcl_qt)
endif()

# The libraries find each other beside themselves wherever the tree is put.
set_target_properties(${URLLABEL_EXPORTED} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${URLLABEL_EXPORTED}
        EXPORT urllabelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The headers a user includes, and no other: the framework's private
# headers (vcl/private/), the backend's and the module's own stay behind.
set(VCL_PUBLIC_HEADERS
  backend.h classes.h clipbrd.h comctrls.h controls.h designintf.h dialogs.h export.h
  extctrls.h forms.h graphics.h lifetime.h limits.h menus.h moduleinfo.h packages.h sets.h
  shellapi.h stdctrls.h sysutils.h textform.h typinfo.h)
list(TRANSFORM VCL_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/vcl/include/vcl/)
install(FILES ${VCL_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vcl)
install(FILES ${PROJECT_SOURCE_DIR}/urllabel/export.h ${PROJECT_SOURCE_DIR}/urllabel/history.h
              ${PROJECT_SOURCE_DIR}/urllabel/linktypes.h
              ${PROJECT_SOURCE_DIR}/urllabel/module.h ${PROJECT_SOURCE_DIR}/urllabel/urllabel.h
              ${PROJECT_SOURCE_DIR}/urllabel/urllabelcontrol.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/urllabel)
install(FILES ${PROJECT_SOURCE_DIR}/urllabel/registry/urlbase.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/urllabel/registry)
install(FILES ${PROJECT_SOURCE_DIR}/urllabel/design/urllabelreg.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/urllabel/design)
if(URLLABEL_WITH_QT)
  install(FILES ${PROJECT_SOURCE_DIR}/vcl/backend/qt/include/vcl/qt/qtapp.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vcl/qt)
endif()

install(EXPORT urllabelTargets NAMESPACE urllabel:: DESTINATION ${URLLABEL_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/urllabelConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/urllabelConfig.cmake
                              INSTALL_DESTINATION ${URLLABEL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/urllabelConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/urllabelConfig.cmake
              ${PROJECT_BINARY_DIR}/urllabelConfigVersion.cmake
        DESTINATION ${URLLABEL_INSTALL_CMAKEDIR})
