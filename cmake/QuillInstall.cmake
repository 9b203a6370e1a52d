# What `cmake --install` puts in place besides the programs (their rules sit with them): the
# manual pages, and the sample door directory (configuration, bad words, a drop file, display
# files) with run-quillboard pointing at the installed door. The files that name installed
# paths are filled in at install time, so that `cmake --install build --prefix DIR` is right.
install(FILES ${CMAKE_SOURCE_DIR}/examples/Quillbrd.Cfg ${CMAKE_SOURCE_DIR}/examples/BadWords.Cfg
              ${CMAKE_SOURCE_DIR}/examples/DOOR32.SYS
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillboard)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/screens DESTINATION ${CMAKE_INSTALL_DATADIR}/quillboard)
install(CODE "
set(QUILL_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
set(QUILL_STAGING_DIR \"${CMAKE_BINARY_DIR}/install-staging\")
set(QUILL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(QUILL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
set(QUILL_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/QuillInstallPaths.cmake)
