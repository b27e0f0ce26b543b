# A Debian package of both programs: `cpack -G DEB` in the build folder makes
# lumidrop_<version>_<arch>.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumidrop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillet)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "files pictures from cameras and cards into dated folders")
set(CPACK_PACKAGE_DESCRIPTION
  "Lumidrop notices a camera card when it is plugged in and imports its pictures and movies\n\
under names built from their EXIF shooting date, sorted into a dated folder tree and by\n\
camera maker and model. It recognises duplicates, turns JPEG pictures upright without loss\n\
and can delete the originals once their copies have been read back from the disk. The\n\
package holds the tray program lumidrop and the command-line importer lumidrop-import.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillet <lumidrop@quillet.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt 6 widgets and network, QtSvg, libturbojpeg, libexiv2,
# libc) are
# found by dpkg-shlibdeps; what is loaded at run time (the window system plugins, the font,
# Qt's Japanese texts) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
