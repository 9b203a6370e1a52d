# The top-writers table: the selection of the ranking against the direct insertion it replaces, and
# BuildTopTable over a user file of many users.
if(TARGET quill_testfixtures)
  quill_bench(NAME wall_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/wall_bench.cpp
              LIBS door_wall door_wall_test_support quill_testfixtures)
endif()
