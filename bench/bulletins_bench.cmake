# The six bulletins of 100,000 and 1,000,000 users, from memory and streamed from a user file,
# beside writing the same bytes plainly.
quill_bench(NAME bulletins_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bulletins_bench.cpp
            LIBS door_bulletins)
