# The door as a whole process: start to the menu prompt and out, beside a plain read of the
# user file, for 1,000 to 100,000 users.
if(TARGET quillboard)
  quill_bench(NAME door_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/door_bench.cpp
              LIBS quill_testfixtures util)
  add_dependencies(door_bench quillboard)
endif()
