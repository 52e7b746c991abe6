# What `cmake --install` puts where, and the Debian package that CPack makes of it (`cpack -G DEB`).
#   bin/                          the window program (and the command-line copier)
#   lib/vantric/                  the scanner source manager, its listing helper, the SANE worker
#   lib/vantric/twain/            the scanner sources (the scripted test source is not installed)
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1, share/doc/vantric
# `cmake --build <dir> --target vantric_install_set` builds just what is installed.
include(GNUInstallDirs)

# The programs look for the manager at <their folder>/../lib/vantric, so that folder is fixed: it is not
# the distribution's library folder (lib/x86_64-linux-gnu on Debian), and bin/ must stay bin/.
set(VANTRIC_PRIVATE_DIR lib/vantric)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin")
  message(FATAL_ERROR "CMAKE_INSTALL_BINDIR must be bin: the programs find ${VANTRIC_PRIVATE_DIR} from their folder")
endif()

set(VANTRIC_WEB_ADDRESS "https://www.vantric.example/")
# A screenshot address per release, so a released package never shows a later window.
set(VANTRIC_SCREENSHOT_URL "${VANTRIC_WEB_ADDRESS}screenshots/${PROJECT_VERSION}/vantric.png")
set(VANTRIC_MAINTAINER "Vantric developers <contact@vantric.example>")

# Installing does not build the tests first; this target builds what is installed.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(vantric_install_set)

# vantric_install_programs(DESTINATION dir TARGETS ...): installs the targets and builds them with the set.
function(vantric_install_programs)
  cmake_parse_arguments(ARG "" "DESTINATION" "TARGETS" ${ARGN})
  foreach(target ${ARG_TARGETS})
    # Relocations resolved at start, then made read-only (the hardening Debian checks installed programs for).
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endforeach()
  install(TARGETS ${ARG_TARGETS} RUNTIME DESTINATION ${ARG_DESTINATION} LIBRARY DESTINATION ${ARG_DESTINATION})
  add_dependencies(vantric_install_set ${ARG_TARGETS})
endfunction()

vantric_install_programs(DESTINATION ${CMAKE_INSTALL_BINDIR} TARGETS vantric)
vantric_install_programs(DESTINATION ${VANTRIC_PRIVATE_DIR} TARGETS vantric-twaindsm vantric-twain-list)

# The SANE source and its worker, installed once they are part of the build.
if(TARGET vantric-sane AND TARGET vantric-sane-worker)
  vantric_install_programs(DESTINATION ${VANTRIC_PRIVATE_DIR}/twain TARGETS vantric-sane)
  vantric_install_programs(DESTINATION ${VANTRIC_PRIVATE_DIR} TARGETS vantric-sane-worker)
endif()

# The command-line copier with its manual page, and its name in the metadata, once it is part of the build.
set(man_pages docs/vantric.1)
set(VANTRIC_COPY_PROVIDES "")
if(TARGET vantric-copy)
  vantric_install_programs(DESTINATION ${CMAKE_INSTALL_BINDIR} TARGETS vantric-copy)
  list(APPEND man_pages docs/vantric-copy.1)
  set(VANTRIC_COPY_PROVIDES "    <binary>vantric-copy</binary>")
endif()

set(data_dir ${CMAKE_BINARY_DIR}/data)
configure_file(data/vantric.desktop.in ${data_dir}/${VANTRIC_APP_ID}.desktop @ONLY)
configure_file(data/vantric.metainfo.xml.in ${data_dir}/${VANTRIC_APP_ID}.metainfo.xml @ONLY)
configure_file(data/debian/changelog.in ${data_dir}/changelog @ONLY)
install(FILES ${data_dir}/${VANTRIC_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${data_dir}/${VANTRIC_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

set(icon_dir ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
install(FILES data/icons/vantric.svg DESTINATION ${icon_dir}/scalable/apps RENAME ${VANTRIC_APP_ID}.svg)
foreach(size 16 24 32 48 64 128 256)
  install(FILES data/icons/vantric-${size}.png DESTINATION ${icon_dir}/${size}x${size}/apps
          RENAME ${VANTRIC_APP_ID}.png)
endforeach()

# Manual pages and the changelog go in compressed, as Debian wants them; -n keeps the name and time out
# of the file so the package is the same from build to build.
set(compressed)
foreach(file ${man_pages} ${data_dir}/changelog)
  get_filename_component(name ${file} NAME)
  get_filename_component(source ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  add_custom_command(OUTPUT ${data_dir}/${name}.gz
    COMMAND gzip -9nc ${source} > ${data_dir}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${data_dir}/${name}.gz)
endforeach()
add_custom_target(vantric_compressed_docs ALL DEPENDS ${compressed})
add_dependencies(vantric_install_set vantric_compressed_docs)
list(TRANSFORM man_pages REPLACE "^docs/(.*)$" "${data_dir}/\\1.gz")
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vantric)
install(FILES data/debian/copyright DESTINATION ${doc_dir})
install(FILES ${data_dir}/changelog.gz DESTINATION ${doc_dir})
install(FILES data/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME vantric)

# The Debian package. Its dependencies are the libraries its binaries link (dpkg-shlibdeps) and what they
# use without linking: the CUPS client, the fonts the window and printed pages ask for, Qt's French texts for
# its dialogs, and the SANE backends. Debian's libsane1 holds the backends; once the SANE worker is packaged
# it links libsane, and dpkg-shlibdeps names libsane1 with its version.
set(depends "cups-client, fonts-liberation2 | fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
if(NOT TARGET vantric-sane-worker)
  string(PREPEND depends "libsane1, ")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantric)
set(CPACK_PACKAGE_VENDOR "Vantric developers")
set(CPACK_PACKAGE_CONTACT "${VANTRIC_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photocopier made of a scanner and a printer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantric turns a scanner and a printer into a photocopier. One click on
“Scanner et imprimer” scans a page, lays it on an A4 sheet at a left and top
offset in millimetres, and prints it in the chosen number of copies, in colour
or in black and white. Around that: a zoomable print preview, opening and
saving pictures, and the choice of printer and scanner.
.
Scanners are reached through SANE, and through TWAIN data sources for Linux;
printers through CUPS. The user interface is in French.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTRIC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTRIC_WEB_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
