# What `cmake --install` puts where, and the Debian package CPack makes of it.
include(GNUInstallDirs)

# The icon in the hicolor theme's sizes, drawn by common/icon.cpp at build time and written with
# libpng.
add_executable(make_icons tools/make_icons/main.cpp)
target_link_libraries(make_icons PRIVATE vilo_common PkgConfig::PNG)
set(ICON_SIZES 16 32 48 64 128 256)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICON_FILES)
foreach(size ${ICON_SIZES})
    list(APPEND ICON_FILES ${ICON_DIR}/${size}x${size}/apps/vilo.png)
endforeach()
add_custom_command(OUTPUT ${ICON_FILES}
    # Under the sanitizers, leaks in the libraries' lasting state would fail the build.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:make_icons> ${ICON_DIR}
    DEPENDS make_icons
    COMMENT "Drawing the icons")
add_custom_target(icons ALL DEPENDS ${ICON_FILES})

install(TARGETS vilo vilo-picture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window module, where vilo looks for it relative to its own folder.
if(VILO_WINDOW)
    install(TARGETS vilo-window LIBRARY DESTINATION ${VILO_MODULE_DESTINATION})
endif()
install(FILES data/vilo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/vilo-picture.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/vilo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${VILO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${ICON_SIZES})
    install(FILES ${ICON_DIR}/${size}x${size}/apps/vilo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(DIRECTORY assets/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vilo/samples)
file(GLOB DEMO_SCRIPTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/demo*.hai)
install(FILES ${DEMO_SCRIPTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/vilo)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package (`make package`): what is installed above, under /usr, with the libraries'
# packages found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vilo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vilo developers <vilo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "grow wavy hairs on a 16-colour PC-9801 picture")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vilo is a native port of a PC-9801 MS-DOS graphics toy: \
plant hairs on a picture with the mouse, tune their density, curl, colour and speed, watch them \
grow and save the scene as a hair script that plays back. vilo-picture turns images into PC-98 \
picture files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
