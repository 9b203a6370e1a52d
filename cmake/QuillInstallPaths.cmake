# Runs at install time (see QuillInstall.cmake): writes the files that name installed paths
# (run-quillboard, the league's set-up script and its cron and systemd samples, the manual
# pages) with the installation's own paths, and installs them.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)
foreach(dir BINDIR SBINDIR DATADIR MANDIR)
  if(IS_ABSOLUTE "${QUILL_${dir}}")
    set(${dir} "${QUILL_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${QUILL_${dir}}")
  endif()
endforeach()

# A staging folder of this destination's own: installs into several prefixes may run at once.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${QUILL_STAGING_DIR}/${destination}")
set(executable OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
               WORLD_EXECUTE)
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# source (in the tree) into destination, each "from=to" of the list replaced; a "from" that the
# file does not hold is an error, so that a moved path is noticed here.
function(quill_fill source destination permissions)
  file(READ "${QUILL_SOURCE_DIR}/${source}" text)
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${source} no longer names ${from}")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
  endforeach()
  get_filename_component(name "${source}" NAME)
  file(WRITE "${staging}/${name}" "${text}")
  file(INSTALL "${staging}/${name}" DESTINATION "${destination}" FILE_PERMISSIONS ${${permissions}})
endfunction()

quill_fill(examples/run-quillboard "${DATADIR}/quillboard" executable
           "/opt/quillboard/bin/quillboard=${BINDIR}/quillboard")
quill_fill(tools/quillboard-league-setup "${SBINDIR}" executable
           "/opt/quillboard/bin/quillboard=${BINDIR}/quillboard"
           "/opt/quillboard/share/quillboard=${DATADIR}/quillboard")
foreach(sample quillboard-league.service quillboard.cron)
  quill_fill(examples/league/${sample} "${DATADIR}/quillboard/league" readable
             "/usr/bin/quillboard=${BINDIR}/quillboard")
endforeach()
quill_fill(man/quillboard.1 "${MANDIR}/man1" readable "@DATADIR@=${DATADIR}")
quill_fill(man/quillboard-league-setup.8 "${MANDIR}/man8" readable "@DATADIR@=${DATADIR}")
foreach(page quillboard-editor quillboard-updater)
  file(INSTALL "${QUILL_SOURCE_DIR}/man/${page}.1" DESTINATION "${MANDIR}/man1")
endforeach()
cmake_policy(POP)
