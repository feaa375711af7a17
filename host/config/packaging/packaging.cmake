# Installation layout and the Debian package (cpack -G DEB, or the "package" target):
# the executable and its statement reader, the desktop entry, the icons in the hicolor theme and the AppStream
# metainfo, with dependencies found from the libraries the executable links.
include(GNUInstallDirs)

set(VEYRA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/host/config/packaging)
set(VEYRA_ICON_DIR ${CMAKE_SOURCE_DIR}/host/config/icons)

# Build-time settings of the package. A screenshot in the metainfo needs a web address;
# it is left out while none is given, so no address is ever made up.
set(VEYRA_SCREENSHOT_URL "" CACHE STRING "Web address of the main window's screenshot for the AppStream metainfo")
set(VEYRA_PACKAGE_MAINTAINER "" CACHE STRING "Maintainer field of the Debian package (\"Name <mail>\"); empty for a local build")
# Build folders configured before keep the made-up address an earlier default put in their cache.
if(VEYRA_PACKAGE_MAINTAINER STREQUAL "Equipe Veyra <equipe@veyra.example.org>")
  set(VEYRA_PACKAGE_MAINTAINER "" CACHE STRING "Maintainer field of the Debian package (\"Name <mail>\"); empty for a local build" FORCE)
endif()
# A package must name a maintainer; without one given, it says so plainly instead of making
# one up (the .invalid domain can never be a real address).
set(VEYRA_NO_MAINTAINER "No maintainer given - local build <no-maintainer@veyra.invalid>")
if(VEYRA_PACKAGE_MAINTAINER STREQUAL "")
  set(VEYRA_PACKAGE_MAINTAINER_FIELD "${VEYRA_NO_MAINTAINER}")
  message(STATUS "Debian package: no maintainer given, it says \"${VEYRA_NO_MAINTAINER}\"; "
                 "for a package to distribute, configure with -DVEYRA_PACKAGE_MAINTAINER=\"Name <mail>\"")
else()
  set(VEYRA_PACKAGE_MAINTAINER_FIELD "${VEYRA_PACKAGE_MAINTAINER}")
endif()

# The release date (set beside the version in CMakeLists.txt), also as the changelog writes it
# (RFC 2822, at noon UTC): the weekday by Sakamoto's rule.
if(NOT VEYRA_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "VEYRA_RELEASE_DATE must read YYYY-MM-DD, not \"${VEYRA_RELEASE_DATE}\"")
endif()
math(EXPR VEYRA_RELEASE_YEAR "${CMAKE_MATCH_1}")
math(EXPR VEYRA_RELEASE_MONTH "1${CMAKE_MATCH_2} - 100")
math(EXPR VEYRA_RELEASE_DAY "1${CMAKE_MATCH_3} - 100")
set(VEYRA_RELEASE_DAY_2 "${CMAKE_MATCH_3}")
if(VEYRA_RELEASE_MONTH LESS 1 OR VEYRA_RELEASE_MONTH GREATER 12 OR VEYRA_RELEASE_DAY LESS 1 OR VEYRA_RELEASE_DAY GREATER 31)
  message(FATAL_ERROR "VEYRA_RELEASE_DATE is no calendar date: ${VEYRA_RELEASE_DATE}")
endif()
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR month_index "${VEYRA_RELEASE_MONTH} - 1")
list(GET month_offsets ${month_index} month_offset)
set(weekday_year ${VEYRA_RELEASE_YEAR})
if(VEYRA_RELEASE_MONTH LESS 3)
  math(EXPR weekday_year "${weekday_year} - 1")
endif()
math(EXPR weekday "(${weekday_year} + ${weekday_year} / 4 - ${weekday_year} / 100 + ${weekday_year} / 400 + ${month_offset} + ${VEYRA_RELEASE_DAY}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
list(GET weekday_names ${weekday} weekday_name)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET month_names ${month_index} month_name)
set(VEYRA_RELEASE_DATE_RFC2822 "${weekday_name}, ${VEYRA_RELEASE_DAY_2} ${month_name} ${VEYRA_RELEASE_YEAR} 12:00:00 +0000")

set(VEYRA_METAINFO_SCREENSHOTS "")
if(VEYRA_SCREENSHOT_URL)
  string(CONCAT VEYRA_METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The main window with a month's entries</caption>\n"
    "      <caption xml:lang=\"pt-BR\">A janela principal com os lançamentos do mês</caption>\n"
    "      <image>${VEYRA_SCREENSHOT_URL}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${VEYRA_PACKAGING_DIR}/br.com.veyra.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/br.com.veyra.metainfo.xml @ONLY)

# The changelog of a native package, and the manual page, compressed as Debian's policy
# wants them (gzip -n: no name, no time stamp).
file(WRITE ${CMAKE_BINARY_DIR}/packaging/changelog
  "veyra (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${VEYRA_PACKAGE_MAINTAINER_FIELD}  ${VEYRA_RELEASE_DATE_RFC2822}\n")
find_program(GZIP_EXECUTABLE gzip REQUIRED)
configure_file(${VEYRA_PACKAGING_DIR}/veyra.1.in ${CMAKE_BINARY_DIR}/packaging/veyra.1 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/veyra.1.gz
  COMMAND ${GZIP_EXECUTABLE} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/veyra.1
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/veyra.1
  VERBATIM)
add_custom_target(package_files ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/veyra.1.gz)

install(TARGETS veyra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The statement reader, which the executable starts for each statement file (found from its own
# folder: ../libexec/veyra/); no command of the user's, so not on the PATH.
install(TARGETS veyra-statement-reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/veyra)
install(FILES ${VEYRA_PACKAGING_DIR}/br.com.veyra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/br.com.veyra.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon IN ITEMS "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:256x256")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${VEYRA_ICON_DIR}/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME br.com.veyra.png)
endforeach()
install(FILES ${VEYRA_PACKAGING_DIR}/br.com.veyra.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VEYRA_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veyra)
install(FILES ${CMAKE_BINARY_DIR}/packaging/veyra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veyra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Veyra)
set(CPACK_PACKAGE_CONTACT "${VEYRA_PACKAGE_MAINTAINER_FIELD}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal finance control for Brazilian users")
# The synopsis line is the summary above; this is the long description below it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Veyra keeps income and expenses month by month, accounts with derived\n"
  "balances, transfers, recurring bills, credit cards, installment debts,\n"
  "budgets, receivables and an investment lab against the CDI rate, behind\n"
  "an optional PIN lock. Its texts are in Brazilian Portuguese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the libraries the executable links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Debian's own modes for what the package installs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Shipped stripped: the debugging symbols of RelWithDebInfo stay in the build folder.
set(CPACK_STRIP_FILES bin/veyra ${CMAKE_INSTALL_LIBEXECDIR}/veyra/veyra-statement-reader)
set(CPACK_PACKAGE_INSTALL_DIRECTORY veyra)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
