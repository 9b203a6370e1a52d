# quill_test(NAME name SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable, registered test by test with CTest. Tests run in the build tree's
# testdata-free scratch folders they make themselves; QUILLBOARD_SOURCE_DIR and
# QUILLBOARD_BIN_DIR tell them where fixtures and the built programs are.
#
# quill_run_test(...) takes the same arguments: an executable that CTest leaves out, for a long
# run (hundreds of processes) that scripts/test starts on its own, so that its counts are seen.
function(quill_test_executable)
  cmake_parse_arguments(QT "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${QT_NAME} ${QT_SOURCES})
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
  cmake_parse_arguments(QT "" "NAME" "SOURCES;LIBS" ${ARGN})
  quill_test_executable(${ARGN})
  gtest_discover_tests(${QT_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

function(quill_run_test)
  if(QUILLBOARD_TESTS)
    quill_test_executable(${ARGN})
  endif()
endfunction()
