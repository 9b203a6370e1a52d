# What `cmake --install` puts in place besides the programs (their rules sit with them): the
# manual pages; the sample door directory (configuration, bad words, a drop file, display
# files) with run-quillboard pointing at the installed door; the league's samples, both sides
# of a two-BBS league with their cron, systemd and logrotate files, in league/ beside it; the
# league's set-up script; and the README, the copyright and the changelog. The files that name
# installed paths are filled in at install time, so that `cmake --install build --prefix DIR`
# is right. scripts/package makes the Debian package of the same set, installed to /usr.
install(FILES ${CMAKE_SOURCE_DIR}/examples/Quillbrd.Cfg ${CMAKE_SOURCE_DIR}/examples/BadWords.Cfg
              ${CMAKE_SOURCE_DIR}/examples/DOOR32.SYS
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillboard)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/screens DESTINATION ${CMAKE_INSTALL_DATADIR}/quillboard)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/league DESTINATION ${CMAKE_INSTALL_DATADIR}/quillboard
        PATTERN "*.service" EXCLUDE PATTERN "*.cron" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_SOURCE_DIR}/packaging/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(CODE "
set(QUILL_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
set(QUILL_STAGING_DIR \"${CMAKE_BINARY_DIR}/install-staging\")
set(QUILL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(QUILL_SBINDIR \"${CMAKE_INSTALL_SBINDIR}\")
set(QUILL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
set(QUILL_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/QuillInstallPaths.cmake)
