# The door as a whole process: its CPU to the menu prompt beside `cat` of the user file plus a
# trivial program, and its peak memory, at 100,000 and 1,000,000 users.
if(TARGET quillboard)
  quill_bench(NAME door_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/door_bench.cpp
              LIBS quill_testfixtures util)
  add_dependencies(door_bench quillboard)
endif()
