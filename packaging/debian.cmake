# A Debian package of both programs: `cpack -G DEB` in the build folder makes
# lumidrop_<version>_<arch>.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumidrop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillet)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "files pictures from cameras and cards into dated folders")
set(CPACK_PACKAGE_DESCRIPTION
  "Lumidrop notices a camera card when it is plugged in and imports its\n\
pictures and movies under names built from their shooting date, sorted\n\
into a dated folder tree and by camera maker and model. It recognises\n\
duplicates, turns JPEG pictures upright without loss and can delete the\n\
originals once their copies have been read back from the disk. The\n\
package holds the tray program lumidrop and the command-line importer\n\
lumidrop-import.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillet <lumidrop@quillet.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt 6 widgets and network, QtSvg, libturbojpeg,
# libexiv2 in the helper lumidrop-still-reader, libgphoto2, libc) are found by dpkg-shlibdeps;
# what is loaded at run time (the window system plugins, the font,
# Qt's Japanese texts) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, qt6-translations-l10n")
# Without these the manual and the folders silently do not open; on Wayland the window needs
# Qt's Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_STRIP_FILES ON)

# The copyright file, the changelog and the manual pages, compressed as Debian wants them.
set(LUMIDROP_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${LUMIDROP_PACKAGE_DOCS})
set(LUMIDROP_COMPRESSED)
# The manual pages: English in man1, Japanese in ja/man1 (man picks by the locale).
foreach(source changelog man/lumidrop.1 man/lumidrop-import.1 man/ja/lumidrop.1
    man/ja/lumidrop-import.1)
  string(REPLACE "man/" "" name ${source})
  get_filename_component(folder ${LUMIDROP_PACKAGE_DOCS}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${LUMIDROP_PACKAGE_DOCS}/${name}.gz
    COMMAND sh -c "gzip -9n -c '${CMAKE_CURRENT_LIST_DIR}/${source}' > '${LUMIDROP_PACKAGE_DOCS}/${name}.gz'"
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${source} VERBATIM)
  list(APPEND LUMIDROP_COMPRESSED ${LUMIDROP_PACKAGE_DOCS}/${name}.gz)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${LUMIDROP_COMPRESSED})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${LUMIDROP_PACKAGE_DOCS}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumidrop)
install(FILES ${LUMIDROP_PACKAGE_DOCS}/lumidrop.1.gz ${LUMIDROP_PACKAGE_DOCS}/lumidrop-import.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LUMIDROP_PACKAGE_DOCS}/ja/lumidrop.1.gz ${LUMIDROP_PACKAGE_DOCS}/ja/lumidrop-import.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
include(CPack)
