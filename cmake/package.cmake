# The Debian package (scripts/package): the program folder of build/app laid
# out under PREFIX/lib/vantrel, with the commands in PREFIX/bin, the menu
# entries and icons in PREFIX/share.
#
# lib/vantrel holds what build/app holds, found by the programs relative to
# themselves as in a build folder: the executables, the simulator libraries
# and the data the users' folders are prepared from. A marker file there says
# that the programs are installed, so that they keep their hands off these
# files and work in the user's own folder instead (src/core/program_folder.h).
# The commands in bin are relative links to the executables, so the marker is
# found beside the link's target wherever the tree is unpacked.
set(VANTREL_INSTALL_DIR lib/vantrel)

foreach(program Vantrel voice fs98sim vantrelctl)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${VANTREL_INSTALL_DIR})
  endif()
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vantrel-installed"
        DESTINATION ${VANTREL_INSTALL_DIR})

# The simulator libraries: each simulator's folder for `vantrelctl
# use-simulator`, and the stand-in as the one in use. That one is a link to
# the stand-in's folder: the libraries are the programs' own, loaded by path,
# and a shared object directly in lib/vantrel would have the package run
# ldconfig for them on every install and removal (the users' folders get a
# copy of the file the link names).
install(TARGETS tessmet_standin
        LIBRARY DESTINATION ${VANTREL_INSTALL_DIR}/simulators/standin)
install(CODE "
  set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTREL_INSTALL_DIR}\")
  file(REMOVE \"\${folder}/Tessmet.so\")
  file(CREATE_LINK simulators/standin/Tessmet.so \"\${folder}/Tessmet.so\" SYMBOLIC)
  message(STATUS \"Installing: \${folder}/Tessmet.so -> simulators/standin/Tessmet.so\")")
install(FILES "${CMAKE_SOURCE_DIR}/tessmet/standin.cfg"
        DESTINATION ${VANTREL_INSTALL_DIR}/simulators/standin
        RENAME tessmet.cfg)
install(TARGETS tessmet_flightgear
        LIBRARY DESTINATION ${VANTREL_INSTALL_DIR}/simulators/flightgear)
install(FILES "${CMAKE_SOURCE_DIR}/tessmet/flightgear/tessmet.cfg"
        DESTINATION ${VANTREL_INSTALL_DIR}/simulators/flightgear)

# The settings templates and the sample from the project, never the build
# folder's copies, which are the developer's to change; the code table as
# built.
file(GLOB app_templates CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/app/*")
list(REMOVE_ITEM app_templates "${CMAKE_SOURCE_DIR}/data/app/sample.txt")
install(FILES ${app_templates} DESTINATION ${VANTREL_INSTALL_DIR})
# The sample with CR LF line ends, as a load leaves a weather file: loading
# the installed sample itself (vantrelctl load /usr/lib/vantrel/sample.txt)
# then finds nothing to repair, and so never rewrites it, even for root.
install(CODE "
  set(sample \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTREL_INSTALL_DIR}/sample.txt\")
  file(READ \"${CMAKE_SOURCE_DIR}/data/app/sample.txt\" text)
  string(REPLACE \"\\r\\n\" \"\\n\" text \"\${text}\")
  string(REPLACE \"\\n\" \"\\r\\n\" text \"\${text}\")
  message(STATUS \"Installing: \${sample}\")
  file(WRITE \"\${sample}\" \"\${text}\")")
install(FILES "${VANTREL_APP_DIR}/wpt.lst" "${VANTREL_APP_DIR}/codes.bin"
        DESTINATION ${VANTREL_INSTALL_DIR})
# The station database is built anew for the package: the build folder's
# tolmdb.mdb also holds whatever weather was loaded there.
install(CODE "
  set(database \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTREL_INSTALL_DIR}/tolmdb.mdb\")
  file(REMOVE \"\${database}\")
  message(STATUS \"Building: \${database}\")
  execute_process(
    COMMAND \"$<TARGET_FILE:vantrelctl>\" build-stations --out \"\${database}\"
    OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"vantrelctl build-stations failed: \${failed}\")
  endif()")

# The commands: links to the executables, relative so that they hold in any
# root the tree is unpacked into. The voice test keeps its name in the
# program folder; in the system's command path it carries the package's.
foreach(link vantrel:Vantrel vantrelctl:vantrelctl vantrel-voice:voice
             fs98sim:fs98sim)
  string(REPLACE ":" ";" link "${link}")
  list(GET link 0 command)
  list(GET link 1 program)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"../${VANTREL_INSTALL_DIR}/${program}\"
         \"\${bin}/${command}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${command} -> ../${VANTREL_INSTALL_DIR}/${program}\")")
endforeach()

# The menu entries and their icons (freedesktop desktop entries and the
# hicolor icon theme), and the sources of the data.
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vantrel.desktop"
              "${CMAKE_SOURCE_DIR}/packaging/vantrel-standin.desktop"
              "${CMAKE_SOURCE_DIR}/packaging/vantrel-voice.desktop"
        DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vantrel.svg"
              "${CMAKE_SOURCE_DIR}/packaging/vantrel-standin.svg"
              "${CMAKE_SOURCE_DIR}/packaging/vantrel-voice.svg"
        DESTINATION share/icons/hicolor/scalable/apps)
# The README, whose section "Settings files" the manual pages point to.
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright"
              "${CMAKE_SOURCE_DIR}/README.md"
        DESTINATION share/doc/vantrel)

# The changelog and the manual pages (cmake/install_docs.cmake).
find_program(VANTREL_HELP2MAN help2man)
install(CODE "
  set(VANTREL_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(VANTREL_SCRATCH_DIR \"${CMAKE_BINARY_DIR}/package-docs\")
  set(VANTREL_VERSION \"${PROJECT_VERSION}\")
  set(VANTREL_HELP2MAN \"${VANTREL_HELP2MAN}\")
  set(VANTREL_CTL \"$<TARGET_FILE:vantrelctl>\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/install_docs.cmake\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live weather for flight simulators")
set(CPACK_PACKAGE_DESCRIPTION
  "Every 30 seconds Vantrel finds the weather station closest to the aircraft,
puts that station's decoded METAR weather into the simulator and scrolls a
plain-language briefing across a ticker strip inside the simulator's window.
The package holds the desktop program, the command-line companion vantrelctl,
the voice test, the stand-in simulator fs98sim with its weather library, the
FlightGear weather library and the station database.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The first Debian revision of upstream version PROJECT_VERSION: a package
# with a revision keeps its changelog as changelog.Debian.gz
# (packaging/changelog, whose first entry names this version).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantrel maintainers <maintainers@vantrel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the executables link come from dpkg-shlibdeps; what they load
# or read at run time is named here: libcurl (opened at the first download,
# not linked; 7.85 is the first that limits a transfer's protocols by name,
# and the download refuses to run without that limit), SQLite (opened by the first database connection, not linked),
# Qt's X11 platform plugin, the fonts of the status lines and the strip, the
# speech data, the certificates of the https download links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4 (>= 7.85.0), libsqlite3-0, qt6-qpa-plugins, fonts-liberation, espeak-ng-data, ca-certificates")
include(CPack)
