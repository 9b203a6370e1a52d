# The user-file scan against a plain sequential read of the same file.
quill_bench(NAME datastore_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/datastore_bench.cpp
            LIBS datastore quill_testfixtures)
