# What `cmake --install` puts where, and the Debian package CPack makes of it.
include(GNUInstallDirs)

# The icon in the hicolor theme's sizes, drawn by host/icon.cpp at build time.
add_executable(make_icons tools/make_icons/main.cpp)
target_link_libraries(make_icons PRIVATE vilo_host)
set(ICON_SIZES 16 32 48 64 128 256)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICON_FILES)
foreach(size ${ICON_SIZES})
    list(APPEND ICON_FILES ${ICON_DIR}/${size}x${size}/apps/vilo.png)
endforeach()
add_custom_command(OUTPUT ${ICON_FILES}
    COMMAND make_icons ${ICON_DIR}
    DEPENDS make_icons
    COMMENT "Drawing the icons")
add_custom_target(icons ALL DEPENDS ${ICON_FILES})

install(TARGETS vilo vilo-picture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/vilo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/vilo-picture.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/vilo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${VILO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${ICON_SIZES})
    install(FILES ${ICON_DIR}/${size}x${size}/apps/vilo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(DIRECTORY assets/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vilo/samples)
file(GLOB DEMO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/samples/demo*.hai)
install(FILES ${DEMO_SCRIPTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/vilo)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
