# The editor's compaction at 100,000 users beside a plain copy of the user file.
if(TARGET editor_screens)
  quill_bench(NAME compaction_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compaction_bench.cpp
              LIBS editor_screens)
endif()
