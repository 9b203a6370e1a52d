# quill_folder_headers(target PUBLIC|PRIVATE|INTERFACE [WITH_TEST_SUPPORT])
# Gives target the headers of its own folder, included from the top of the tree as
# "doorkit/kit.h", and no other header of the tree: what it uses of another library it reaches
# by linking that library. The headers are reached through a folder of links in the build tree,
# so a subfolder's headers (console/window beside console/text) stay out of it. Headers added
# later are picked up by the next build. The folder's test support (*_test_support.h) is left
# out unless WITH_TEST_SUPPORT is given, so shipped code never sees it.
function(quill_folder_headers target scope)
  cmake_parse_arguments(QH "WITH_TEST_SUPPORT" "" "" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "." key "${folder}")
  set(root ${CMAKE_BINARY_DIR}/interfaces/${key})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(QH_WITH_TEST_SUPPORT)
    set(root ${root}.tests)
  else()
    list(FILTER headers EXCLUDE REGEX "_test_support\\.h$")
  endif()
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# quill_library(name SOURCES ... [PUBLIC libs ...] [PRIVATE libs ...] [TESTING])
# A static library of one folder, exporting that folder's headers as its interface. PUBLIC
# lists the libraries whose headers its own headers include; PRIVATE the others it uses.
# The folder's test support goes to name_test_support, which tests of other folders link; a
# TESTING library (a test twin, which programs never link) exports it itself.
function(quill_library name)
  cmake_parse_arguments(QL "TESTING" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${QL_SOURCES})
  if(QL_TESTING)
    quill_folder_headers(${name} PUBLIC WITH_TEST_SUPPORT)
  else()
    quill_folder_headers(${name} PUBLIC)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test_support.h)
    if(support)
      add_library(${name}_test_support INTERFACE)
      quill_folder_headers(${name}_test_support INTERFACE WITH_TEST_SUPPORT)
      target_link_libraries(${name}_test_support INTERFACE ${name})
    endif()
  endif()
  target_link_libraries(${name} PUBLIC ${QL_PUBLIC} PRIVATE ${QL_PRIVATE})
endfunction()

# quill_folder_sources(var)
# The folder's *.cpp files without its tests (*_test.cpp) and without main.cpp.
function(quill_folder_sources var)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# quill_test(NAME name SOURCES a_test.cpp ... LIBS lib ... [TIMEOUT seconds])
# One GoogleTest executable, registered test by test with CTest. It sees the headers of its own
# folder and of the libraries it links. Tests run in the build tree's testdata-free scratch
# folders they make themselves; QUILLBOARD_SOURCE_DIR and QUILLBOARD_BIN_DIR tell them where
# fixtures and the built programs are.
# Each test is stopped after TIMEOUT seconds (60 unless given): only a backstop, since the
# tests' own waits fail within seconds, yet a hung test ends a CI run in a minute, not in ten.
#
# Labels: a test of a suite whose name ends in "Faults" (the steps under a failing file system
# or a kill at every call, a few seconds each) is labelled "faults", every other one "quick".
#
# quill_run_test(NAME name ... [ARGS argument ...]) takes the same arguments: an executable for
# a long run (hundreds of processes), registered whole as one CTest test labelled "long" and run
# with ARGS. scripts/test runs CTest without the long ones (-LE long) and starts them on its own,
# so that their counts are seen; `ctest -L quick` leaves out both the long and the faults tests.
function(quill_test_executable)
  cmake_parse_arguments(QT "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${QT_NAME} ${QT_SOURCES})
  quill_folder_headers(${QT_NAME} PRIVATE WITH_TEST_SUPPORT)
  target_link_libraries(${QT_NAME} PRIVATE ${QT_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${QT_NAME} PRIVATE
    QUILLBOARD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUILLBOARD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${QT_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

function(quill_test)
  if(NOT QUILLBOARD_TESTS)
    return()
  endif()
  cmake_parse_arguments(QT "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT QT_TIMEOUT)
    set(QT_TIMEOUT 60)
  endif()
  quill_test_executable(${ARGN})
  gtest_discover_tests(${QT_NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Faults.*"
                       PROPERTIES TIMEOUT ${QT_TIMEOUT} LABELS quick)
  gtest_discover_tests(${QT_NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "*Faults.*"
                       PROPERTIES TIMEOUT ${QT_TIMEOUT} LABELS faults)
endfunction()

function(quill_run_test)
  if(NOT QUILLBOARD_TESTS)
    return()
  endif()
  cmake_parse_arguments(QR "" "NAME" "ARGS" ${ARGN})
  quill_test_executable(${QR_UNPARSED_ARGUMENTS} NAME ${QR_NAME})
  quill_long_test(NAME ${QR_NAME} COMMAND ${QR_NAME} ${QR_ARGS})
endfunction()

# quill_long_test(NAME name COMMAND program argument ...): a long run as one CTest test,
# labelled "long", with a backstop of 30 minutes.
function(quill_long_test)
  cmake_parse_arguments(QL "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${QL_NAME} COMMAND ${QL_COMMAND})
  set_tests_properties(${QL_NAME} PROPERTIES LABELS long TIMEOUT 1800 RUN_SERIAL TRUE)
endfunction()
