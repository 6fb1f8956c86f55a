# The import of a 64 MB deck of hostile Cloze and quoting, next to `sort` of the same file,
# and the import's peak memory next to the deck's size.
add_executable(deck_import_bench ${CMAKE_CURRENT_LIST_DIR}/deck_import_bench.cpp)
target_link_libraries(deck_import_bench PRIVATE sqa_builder benchmark::benchmark)
