# The league's /MAINT as a whole process on 2,000 message files with 10,000 users, beside the
# plain reads, deletes and rewrites of the same work.
if(TARGET quillboard)
  quill_bench(NAME maintenance_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/maintenance_bench.cpp
              LIBS quill_testfixtures)
  target_include_directories(maintenance_bench PRIVATE ${CMAKE_SOURCE_DIR})
  add_dependencies(maintenance_bench quillboard)
endif()
