# quill_test(NAME name SOURCES a_test.cpp ... LIBS lib ... [TIMEOUT seconds])
# One GoogleTest executable, registered test by test with CTest. Tests run in the build tree's
# testdata-free scratch folders they make themselves; QUILLBOARD_SOURCE_DIR and
# QUILLBOARD_BIN_DIR tell them where fixtures and the built programs are.
# Each test is stopped after TIMEOUT seconds (60 unless given): only a backstop, since the
# tests' own waits fail within seconds, yet a hung test ends a CI run in a minute, not in ten.
function(quill_test)
  if(NOT QUILLBOARD_TESTS)
    return()
  endif()
  cmake_parse_arguments(QT "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT QT_TIMEOUT)
    set(QT_TIMEOUT 60)
  endif()
  add_executable(${QT_NAME} ${QT_SOURCES})
  target_link_libraries(${QT_NAME} PRIVATE ${QT_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${QT_NAME} PRIVATE
    QUILLBOARD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUILLBOARD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${QT_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${QT_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${QT_TIMEOUT})
endfunction()
