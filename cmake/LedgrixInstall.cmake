# Install rules (cmake --install) and the Debian package (cpack -G DEB).
#
# Layout under the prefix:
#   bin/ledgrix                                   the program
#   share/ledgrix/lang/LNG_*.lng                  the data folder: the built-in languages
#   share/applications/com.quorvex.ledgrix.desktop
#   share/icons/hicolor/*/apps/com.quorvex.ledgrix.{svg,png}
#   share/metainfo/com.quorvex.ledgrix.metainfo.xml
#   share/doc/ledgrix/                            README.md (the user guide, with its
#                                                 docs/screenshots) and the licence as "copyright"
#   share/bash-completion/completions/ledgrix     the command line's completion
#   share/man/man1/ledgrix.1                      the manual page
# The program finds its data folder as "../share/ledgrix" from its own folder
# (InstalledDataFolder), so bin/ and share/ keep these fixed names whatever
# GNUInstallDirs would choose. Without the window only the program, the data
# folder and the documents are installed.

set(LEDGRIX_APP_ID "com.quorvex.ledgrix")
set(LEDGRIX_HOMEPAGE "https://ledgrix.example" CACHE STRING
  "The project's public address (AppStream homepage; screenshots under <address>/screenshots/)")
set(LEDGRIX_MAINTAINER "The Ledgrix developers <maintainers@ledgrix.example>" CACHE STRING
  "Maintainer of the Debian package (name <address>)")

install(TARGETS ledgrix RUNTIME DESTINATION bin)
# The data folder holds what the program reads at run time, by folder of data/
# (other files there, such as the shell completion, go where their tools look).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/lang DESTINATION share/ledgrix)
# The README is also the user guide of Help → User Guide (UserGuidePath);
# its pictures keep their relative place beside it.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/ledgrix)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots DESTINATION share/doc/ledgrix/docs)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/ledgrix RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/data/man/ledgrix.1 DESTINATION share/man/man1)

if(LEDGRIX_GUI)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/${LEDGRIX_APP_ID}.desktop
    DESTINATION share/applications)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/desktop/icons/hicolor DESTINATION share/icons)
  configure_file(${CMAKE_SOURCE_DIR}/desktop/${LEDGRIX_APP_ID}.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/${LEDGRIX_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${LEDGRIX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
endif()

# --- Command-line completion -------------------------------------------------
# Bash completion of the command line's options, values and profiles, where
# bash-completion loads it on demand (with or without the window).
install(FILES ${CMAKE_SOURCE_DIR}/data/completion/ledgrix
  DESTINATION share/bash-completion/completions)
# --- end of command-line completion -------------------------------------------

# --- Debian package ------------------------------------------------------------
# scripts/package configures a build folder of its own with the prefix /usr
# and runs cpack there. The dependencies are those dpkg-shlibdeps derives from
# the program's libraries; with the window, the translations of Qt's own
# dialogs and the opener of documents and folders are recommended.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "ledgrix")
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert bank, card and brokerage statements into QFX files")
set(CPACK_PACKAGE_CONTACT "${LEDGRIX_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${LEDGRIX_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEDGRIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary above becomes the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Ledgrix reads the statements that banks, card issuers and brokers let
you download - CSV and TXT exports, XLS and XLSX workbooks, pasted text -
finds the table of transactions, recognises which column holds the date,
the amount, the payee and the memo whatever the number notation, date
shape or header language, and writes an OFX 1.0.2 (QFX) file that
personal-finance software imports.

It runs as a desktop application (review, mapping profiles, account and
payee mapping) and headless from the command line.")
if(LEDGRIX_GUI)
  # The GTK platform theme gives the desktop's own file dialogs on GNOME
  # and similar desktops; without it Qt's dialog is used.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, xdg-utils, qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS "ledgrix-cli")
else()
  # The build without the window is the command line alone: no dialogs to
  # translate, no documents to open. Both packages hold /usr/bin/ledgrix.
  set(CPACK_DEBIAN_PACKAGE_NAME "ledgrix-cli")
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS "ledgrix")
endif()
include(CPack)
