# What an installation holds, and the Debian package made of it (scripts/package):
#   bin/VantorInstallment
#   lib/vantor-installment/        the program's own libraries, loaded by it alone (RUNPATH)
#   share/vantor-installment/      the report templates; the program finds them from bin/ as
#                                  ../share/vantor-installment/ and then keeps its data in the
#                                  user's data folder (AppInfo)
#   share/applications, share/metainfo, share/icons/hicolor: the menu entry, AppStream, the icon
#   share/doc/vantor-installment/  copyright (with the embedded font's and icons' licences), changelogs
# Included by the top CMakeLists.txt (CPack reads its settings from the top directory).
set(VX_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VX_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(VX_PACKAGE vantor-installment)
set(VX_ID ir.vantor.Installment)
set(VX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${VX_PACKAGE})
# The day this version was released (the AppStream release and the Debian changelog).
set(VX_RELEASE_DATE 2026-12-13)
set(VX_RELEASE_DATE_RFC "Sun, 13 Dec 2026 12:00:00 +0000")
set(VX_DEB_RELEASE 1)
set(VX_DEB_VERSION ${PROJECT_VERSION}-${VX_DEB_RELEASE})

install(TARGETS VantorInstallment RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vxcore vxscreens LIBRARY DESTINATION ${VX_PRIVATE_LIBDIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The icon: the SVG as drawn, and PNGs of the usual sizes drawn from it at build time.
set(VX_ICON_SIZES 16 24 32 48 64 128 256)
add_executable(render_icon ${VX_PACKAGING_DIR}/render_icon.cpp)
target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
vx_warnings(render_icon)
set(VX_ICON_OUT ${VX_PACKAGING_OUT}/icons)
set(VX_ICON_PNGS "")
foreach(size ${VX_ICON_SIZES})
  list(APPEND VX_ICON_PNGS ${VX_ICON_OUT}/${size}x${size}/${VX_ID}.png)
endforeach()
add_custom_command(OUTPUT ${VX_ICON_PNGS}
                   COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                           $<TARGET_FILE:render_icon> ${VX_PACKAGING_DIR}/${VX_ID}.svg ${VX_ICON_OUT} ${VX_ICON_SIZES}
                   DEPENDS render_icon ${VX_PACKAGING_DIR}/${VX_ID}.svg
                   COMMENT "Program icon as PNG")
install(FILES ${VX_PACKAGING_DIR}/${VX_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${VX_ICON_SIZES})
  install(FILES ${VX_ICON_OUT}/${size}x${size}/${VX_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

install(FILES ${VX_PACKAGING_DIR}/${VX_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${VX_PACKAGING_DIR}/${VX_ID}.metainfo.xml.in ${VX_PACKAGING_OUT}/${VX_ID}.metainfo.xml @ONLY)
install(FILES ${VX_PACKAGING_OUT}/${VX_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# copyright: the program's own terms, then the embedded font's and icons' licences in full
# (Debian's machine-readable format: every licence line indented, empty lines as " .").
function(vx_license_text file out)
  file(READ ${file} text)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
file(READ ${VX_PACKAGING_DIR}/copyright.head.in VX_COPYRIGHT)
if(VX_FONT_REGULAR MATCHES "Vazirmatn" AND EXISTS "${VX_FONT_DIR}/../../OFL.txt")
  vx_license_text("${VX_FONT_DIR}/../../OFL.txt" font_text)
  string(APPEND VX_COPYRIGHT "\nFiles: vazirmatn/*\nCopyright: 2015 The Vazirmatn Project Authors\n"
         "Comment: The Vazirmatn font, embedded in the program for its screens.\nLicense: OFL-1.1\n${font_text}\n")
else()
  string(APPEND VX_COPYRIGHT "\nFiles: noto/*\nCopyright: 2022 The Noto Project Authors\n"
         "Comment: Noto Sans Arabic, embedded in the program for its screens; its licence is\n"
         " in /usr/share/doc/fonts-noto-core/copyright.\nLicense: OFL-1.1\n")
endif()
if(EXISTS "${VX_ICON_DIR}/LICENSE")
  vx_license_text("${VX_ICON_DIR}/LICENSE" icons_text)
  string(APPEND VX_COPYRIGHT "\nFiles: tabler-icons/*\nCopyright: 2020-2026 Paweł Kuna\n"
         "Comment: Tabler icons, embedded in the program for its buttons' captions.\nLicense: Expat\n${icons_text}\n")
endif()
file(WRITE ${VX_PACKAGING_OUT}/copyright "${VX_COPYRIGHT}")
install(FILES ${VX_PACKAGING_OUT}/copyright DESTINATION ${VX_DOC_DIR})

# The changelogs and the manual page, compressed as Debian wants them (gzip -9n: no name, no time stamp).
configure_file(${VX_PACKAGING_DIR}/changelog.Debian.in ${VX_PACKAGING_OUT}/changelog.Debian @ONLY)
find_program(VX_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${VX_PACKAGING_OUT}/changelog.Debian.gz ${VX_PACKAGING_OUT}/changelog.gz
                          ${VX_PACKAGING_OUT}/VantorInstallment.1.gz
                   COMMAND ${VX_GZIP} -9nc ${VX_PACKAGING_OUT}/changelog.Debian > ${VX_PACKAGING_OUT}/changelog.Debian.gz
                   COMMAND ${VX_GZIP} -9nc ${CMAKE_SOURCE_DIR}/CHANGELOG.md > ${VX_PACKAGING_OUT}/changelog.gz
                   COMMAND ${VX_GZIP} -9nc ${VX_PACKAGING_DIR}/VantorInstallment.1 > ${VX_PACKAGING_OUT}/VantorInstallment.1.gz
                   DEPENDS ${VX_PACKAGING_OUT}/changelog.Debian ${CMAKE_SOURCE_DIR}/CHANGELOG.md
                           ${VX_PACKAGING_DIR}/VantorInstallment.1
                   COMMENT "Changelogs and manual page for the package")
add_custom_target(vx_package_files ALL DEPENDS ${VX_ICON_PNGS} ${VX_PACKAGING_OUT}/changelog.Debian.gz
                                                ${VX_PACKAGING_OUT}/changelog.gz ${VX_PACKAGING_OUT}/VantorInstallment.1.gz)
install(FILES ${VX_PACKAGING_OUT}/changelog.Debian.gz ${VX_PACKAGING_OUT}/changelog.gz
        DESTINATION ${VX_DOC_DIR})
install(FILES ${VX_PACKAGING_OUT}/VantorInstallment.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VX_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantor software group")
set(CPACK_PACKAGE_CONTACT "Vantor software group <support@vantor.example.ir>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installment sales for shops (Persian)")
set(CPACK_PACKAGE_DESCRIPTION "Vantor Installment (وانتور) is a Persian, right-to-left desktop program
for shops that sell goods on monthly installments: customers with their
guarantors, goods and stock, invoices with guarantee cheques, installment
schedules with Jalali due dates, payments with delay fees, printed invoices
and booklets, SMS reminders and backups.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VX_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vantor.example.ir)
# The libraries the program links come from dpkg-shlibdeps; what it loads at run time is named:
# Qt's SQLite driver, the font of printed pages, Qt's Persian dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${VX_PRIVATE_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
