# Reading the new posts of an echo area of 100,000 messages beside reading only those posts.
if(TARGET quill_testfixtures)
  quill_bench(NAME echo_area_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/echo_area_bench.cpp
              LIBS ftn quill_testfixtures)
endif()
