# Runs at install time (see QuillInstall.cmake): writes run-quillboard and the manual pages with
# the installation's own paths and installs them.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)
foreach(dir BINDIR DATADIR MANDIR)
  if(IS_ABSOLUTE "${QUILL_${dir}}")
    set(${dir} "${QUILL_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${QUILL_${dir}}")
  endif()
endforeach()

# A staging folder of this destination's own: installs into several prefixes may run at once.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${QUILL_STAGING_DIR}/${destination}")

file(READ "${QUILL_SOURCE_DIR}/examples/run-quillboard" script)
string(REPLACE "/opt/quillboard/bin/quillboard" "${BINDIR}/quillboard" filled "${script}")
if(filled STREQUAL script)
  message(FATAL_ERROR "examples/run-quillboard no longer names /opt/quillboard/bin/quillboard")
endif()
file(WRITE "${staging}/run-quillboard" "${filled}")
file(INSTALL "${staging}/run-quillboard" DESTINATION "${DATADIR}/quillboard"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)

foreach(page quillboard quillboard-editor quillboard-updater)
  file(READ "${QUILL_SOURCE_DIR}/man/${page}.1" text)
  string(REPLACE "@DATADIR@" "${DATADIR}" text "${text}")
  file(WRITE "${staging}/${page}.1" "${text}")
  file(INSTALL "${staging}/${page}.1" DESTINATION "${MANDIR}/man1")
endforeach()
cmake_policy(POP)
