# What `cmake --install` puts where, and the Debian package CPack makes of it.
include(GNUInstallDirs)

# The icon in the hicolor theme's sizes. common/icon.cpp draws it at build time; libpng writes it.
add_executable(make_icons tools/make_icons/main.cpp)
target_link_libraries(make_icons PRIVATE vilo_common PkgConfig::PNG)
set(ICON_SIZES 16 32 48 64 128 256)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICON_FILES)
foreach(size ${ICON_SIZES})
    list(APPEND ICON_FILES ${ICON_DIR}/${size}x${size}/apps/vilo.png
        ${ICON_DIR}/${size}x${size}/mimetypes/text-x-vilo-hair-script.png)
endforeach()
add_custom_command(OUTPUT ${ICON_FILES}
    # Under the sanitizers, leaks in the libraries' lasting state would fail the build.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:make_icons> ${ICON_DIR}
    DEPENDS make_icons
    COMMENT "Drawing the icons")
add_custom_target(icons ALL DEPENDS ${ICON_FILES})

# The manual pages, compressed as Debian installs them (gzip -n: no name or time stamp inside).
set(MAN_PAGES data/vilo.6)
if(VILO_PICTURE)
    list(APPEND MAN_PAGES data/vilo-picture.1)
endif()
set(MAN_FILES)
foreach(page ${MAN_PAGES})
    get_filename_component(name ${page} NAME)
    set(gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${page} > ${gz}
        DEPENDS ${PROJECT_SOURCE_DIR}/${page}
        COMMENT "Compressing ${name}")
    list(APPEND MAN_FILES ${gz})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${MAN_FILES})

install(TARGETS vilo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# vilo finds the samples it lays beneath drive A: relative to its own folder. In the build tree
# it finds them through the link `samples` beside it. Installed, they are in share/vilo/samples,
# and this is that folder's path from the commands' folder.
file(RELATIVE_PATH VILO_SAMPLES_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
    ${CMAKE_INSTALL_FULL_DATADIR}/vilo/samples)
target_compile_definitions(vilo PRIVATE VILO_SAMPLES_FROM_BINDIR="${VILO_SAMPLES_FROM_BINDIR}")
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets/samples ${CMAKE_BINARY_DIR}/samples SYMBOLIC)
# The window module, where vilo looks for it relative to its own folder.
if(VILO_WINDOW)
    install(TARGETS vilo-window LIBRARY DESTINATION ${VILO_MODULE_DESTINATION})
endif()
install(FILES ${CMAKE_BINARY_DIR}/man/vilo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(VILO_PICTURE)
    install(TARGETS vilo-picture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_BINARY_DIR}/man/vilo-picture.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# The desktop entry names the installed samples and demo by their paths under the prefix the
# files are installed to (/usr in the package). So it is written when it is installed.
# The samples are named one by one. So a scene saved into assets/samples or samples while
# working on the tree is not installed with them.
set(SAMPLE_PICTURE_FILES HEAD.B1 HEAD.R1 HEAD.G1 HEAD.E1 HEAD.ALG)
set(DEMO_NAMES demo1.hai demo2.hai demo3.hai demo4.hai)
list(TRANSFORM SAMPLE_PICTURE_FILES PREPEND ${PROJECT_SOURCE_DIR}/assets/samples/
    OUTPUT_VARIABLE SAMPLE_PICTURES)
list(TRANSFORM DEMO_NAMES PREPEND ${PROJECT_SOURCE_DIR}/samples/ OUTPUT_VARIABLE DEMO_SCRIPTS)
install(CODE "
    set(data \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vilo\")
    set(demo)
    foreach(name ${DEMO_NAMES})
        string(APPEND demo \" \${data}/\${name}\")
    endforeach()
    string(STRIP \"\${demo}\" demo)
    file(READ \"${PROJECT_SOURCE_DIR}/data/vilo.desktop.in\" entry)
    string(REPLACE \"@SAMPLES@\" \"\${data}/samples\" entry \"\${entry}\")
    string(REPLACE \"@DEMO@\" \"\${demo}\" entry \"\${entry}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/vilo.desktop\" \"\${entry}\")
")
install(FILES ${CMAKE_BINARY_DIR}/vilo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The type of hair scripts (*.hai) for the desktop's file manager.
install(FILES data/vilo-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME vilo.xml)
install(FILES data/${VILO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${ICON_SIZES})
    install(FILES ${ICON_DIR}/${size}x${size}/apps/vilo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    install(FILES ${ICON_DIR}/${size}x${size}/mimetypes/text-x-vilo-hair-script.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes)
endforeach()
install(FILES ${SAMPLE_PICTURES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vilo/samples)
install(FILES ${DEMO_SCRIPTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/vilo)

# The package's documents, as Debian has them: the machine-readable copyright and the changelog.
# Both are compressed with gzip -n, so the same sources give the same bytes.
set(VILO_DEB_VERSION ${PROJECT_VERSION}-${VILO_DEB_RELEASE})
configure_file(data/copyright ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
configure_file(data/changelog.Debian.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/doc/changelog.Debian > ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
    DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian
    COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package (`make package`): what is installed above, under /usr.
# dpkg-shlibdeps finds the libraries' packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vilo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VILO_DEB_RELEASE})
set(CPACK_PACKAGE_CONTACT "${VILO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VILO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "grow wavy hairs on a 16-colour PC-9801 picture")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vilo is a native port of a PC-9801 MS-DOS graphics toy:
plant hairs on a picture with the mouse, tune their density, curl, colour and
speed, watch them grow and save the scene as a hair script that plays back.
vilo-picture turns images into PC-98 picture files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's section games holds only packages whose commands are in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
