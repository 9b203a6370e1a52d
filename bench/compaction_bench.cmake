# The editor's compaction at 100,000 and 1,000,000 users beside a plain copy of the user file
# into an empty folder.
if(TARGET editor_screens)
  quill_bench(NAME compaction_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compaction_bench.cpp
              LIBS editor_screens)
endif()
