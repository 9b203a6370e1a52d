# libvterm, the terminal emulator the whole-program tests read screens through. Found with
# pkg-config; as a find module it can be switched off like any package
# (-DCMAKE_DISABLE_FIND_PACKAGE_Vterm=ON), which shows what a machine without it builds.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QUILL_VTERM QUIET vterm)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Vterm REQUIRED_VARS QUILL_VTERM_LIBRARIES)
