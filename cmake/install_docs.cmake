# Installs the changelog and the manual pages of the Debian package,
# compressed as Debian keeps them (gzip -n: no name or time inside, so that a
# rebuild gives the same bytes). vantrelctl's page is made from its own --help
# by help2man, with the sections of packaging/man/vantrelctl.h2m; the window
# programs read no command line, and their short pages are written by hand in
# packaging/man. Run at install time with
# VANTREL_SOURCE_DIR, VANTREL_SCRATCH_DIR, VANTREL_VERSION, VANTREL_HELP2MAN
# and VANTREL_CTL set.
# file(INSTALL) puts DESTDIR in front of the destination itself.
set(root "${CMAKE_INSTALL_PREFIX}")
set(scratch "${VANTREL_SCRATCH_DIR}")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

if(NOT VANTREL_HELP2MAN)
  message(FATAL_ERROR "help2man makes vantrelctl's manual page: run scripts/setup")
endif()
execute_process(
  COMMAND "${VANTREL_HELP2MAN}" --no-info --section=1
          "--version-string=${VANTREL_VERSION}"
          "--name=the command-line companion of Vantrel"
          "--include=${VANTREL_SOURCE_DIR}/packaging/man/vantrelctl.h2m"
          "--output=${scratch}/vantrelctl.1" "${VANTREL_CTL}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man failed for vantrelctl: ${failed}")
endif()
# The hand-written pages name the version as @VANTREL_VERSION@.
foreach(page vantrel fs98sim vantrel-voice)
  configure_file("${VANTREL_SOURCE_DIR}/packaging/man/${page}.1" "${scratch}/${page}.1" @ONLY)
endforeach()
file(COPY "${VANTREL_SOURCE_DIR}/packaging/changelog" DESTINATION "${scratch}")
file(RENAME "${scratch}/changelog" "${scratch}/changelog.Debian")

find_program(gzip gzip REQUIRED)
foreach(file vantrelctl.1 vantrel.1 fs98sim.1 vantrel-voice.1 changelog.Debian)
  execute_process(COMMAND "${gzip}" -9n "${scratch}/${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed for ${file}: ${failed}")
  endif()
  if(file MATCHES "[.]1$")
    set(to "${root}/share/man/man1")
  else()
    set(to "${root}/share/doc/vantrel")
  endif()
  file(INSTALL "${scratch}/${file}.gz" DESTINATION "${to}"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
