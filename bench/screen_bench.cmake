# The top-writers table: the stable-sort ranking against the direct insertion it replaces, and
# BuildTopTable over a user file of many users.
quill_bench(NAME screen_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/screen_bench.cpp
            LIBS door_screen doorkit_testing)
