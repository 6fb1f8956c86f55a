# The builder's check of a folder at the card limit, next to the merge step of a create of
# the same folder.
add_executable(check_bench ${CMAKE_CURRENT_LIST_DIR}/check_bench.cpp)
target_link_libraries(check_bench PRIVATE sqa_builder sqa_bench_limit_folder benchmark::benchmark)
