# The builder's create command for a store at the card limit (first, repeated, after a card
# was edited), next to writing the same files with plain fwrite, and next to `cp -r` of all
# its outputs.
add_executable(create_bench ${CMAKE_CURRENT_LIST_DIR}/create_bench.cpp)
target_link_libraries(create_bench PRIVATE sqa_builder sqa_bench_limit_folder benchmark::benchmark)
