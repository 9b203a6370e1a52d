# The updater as a whole process at 100,000 and 1,000,000 users beside a plain copy of the
# files it writes, and its peak memory.
if(TARGET quillboard-updater)
  quill_bench(NAME updater_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_bench.cpp)
  target_include_directories(updater_bench PRIVATE ${CMAKE_SOURCE_DIR})
  add_dependencies(updater_bench quillboard-updater)
endif()
