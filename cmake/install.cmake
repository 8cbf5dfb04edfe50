# What make install puts where, and the Debian package made from the same rules.
#
#   PREFIX/lib/vantor/       the program and what it reads beside itself: the
#                            help page, the identity providers and the pictures
#   PREFIX/bin/vantor        a link to the program; the program finds its folder
#                            through the link, since it resolves its own file
#   PREFIX/bin/vantor-webapp the command that makes web apps
#   PREFIX/bin/vantor-webapps the Web Apps window
#   PREFIX/share/...         the desktop entries of the program and of the
#                            Web Apps window, the icon in the hicolor theme,
#                            the manual pages and the copyright

find_program(GZIP gzip REQUIRED)

set(VANTOR_INSTALL_FILES)

# The link PREFIX/bin/vantor, made here as a relative link and installed as it is.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(CREATE_LINK ../${VANTOR_PROGRAM_DIR}/vantor ${CMAKE_BINARY_DIR}/install/vantor SYMBOLIC)

# The icon at the sizes of the hicolor theme, rendered from its drawing.
set(VANTOR_ICON_SVG ${CMAKE_SOURCE_DIR}/data/pictures/vntr064.svg)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/install/icons/${size}x${size}/vantor.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${VANTOR_ICON_SVG}
    DEPENDS ${VANTOR_ICON_SVG})
  list(APPEND VANTOR_INSTALL_FILES ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VANTOR_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps RENAME vantor.svg)

# Manual pages and the changelog, compressed as Debian keeps them: no name
# or time in the gzip header, so the same source gives the same bytes.
foreach(source data/vantor-webapp.1 data/vantor-webapps.1 data/vantor.1 packaging/changelog)
  get_filename_component(file_name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/install/${file_name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/install/${file_name}
    COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/install/${file_name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  list(APPEND VANTOR_INSTALL_FILES ${compressed})
endforeach()
add_custom_target(vantor_install_files ALL DEPENDS ${VANTOR_INSTALL_FILES})

install(TARGETS vantor RUNTIME DESTINATION ${VANTOR_PROGRAM_DIR})
install(FILES ${VANTOR_RESOURCES} DESTINATION ${VANTOR_PROGRAM_DIR})
install(FILES ${CMAKE_BINARY_DIR}/install/vantor DESTINATION bin)
install(TARGETS vantor-webapp vantor-webapps RUNTIME DESTINATION bin)
# The desktop entry carries the application id of the launch name "vantor"
# (see application_id() in src/core/web_app.h).
install(FILES ${CMAKE_SOURCE_DIR}/data/vantor.desktop DESTINATION share/applications
        RENAME org.vantor.app.vantor.desktop)
# The Web Apps window's entry is named after its application id.
install(FILES ${CMAKE_SOURCE_DIR}/data/org.vantor.WebApps.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/install/vantor-webapp.1.gz
        ${CMAKE_BINARY_DIR}/install/vantor-webapps.1.gz ${CMAKE_BINARY_DIR}/install/vantor.1.gz
        DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/install/changelog.gz
        DESTINATION share/doc/vantor)

# Last: the list of what this install put under its prefix, which make
# uninstall takes away again, whatever prefix and DESTDIR were used.
install(CODE [[
  set(listed "")
  foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    file(RELATIVE_PATH relative "${CMAKE_INSTALL_PREFIX}" "${installed}")
    string(APPEND listed "${relative}\n")
  endforeach()
  file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/vantor/installed-files" "${listed}")
]])

# The Debian package: the same files under /usr, its dependencies found by
# dpkg-shlibdeps from the libraries the executables link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Vantor developers <developers@vantor.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one web address in a window of its own")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vantor shows one web address in a window of its own: no address bar, no\n"
  "tabs, no navigation buttons. Each name it is started under is a web app\n"
  "with its own settings and login; the vantor-webapp command and the Web\n"
  "Apps window make such a web app, with its own launcher and icon, in one step.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
