# The league's /MAINT as a whole process on 2,000 message files with 10,000 users, beside the
# plain reads, deletes and rewrites of the same work, done once by a small program of its own
# (outside bench/, which scripts/bench runs whole).
if(TARGET quillboard)
  quill_bench(NAME maintenance_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/maintenance_bench.cpp
              LIBS quill_testfixtures)
  target_include_directories(maintenance_bench PRIVATE ${CMAKE_SOURCE_DIR})
  add_executable(maintenance_baseline ${CMAKE_CURRENT_LIST_DIR}/maintenance_baseline.cpp)
  set_target_properties(maintenance_baseline PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                        ${CMAKE_BINARY_DIR}/bench-tools)
  add_dependencies(maintenance_bench quillboard maintenance_baseline)
endif()
