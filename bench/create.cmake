# The builder's create command for a store at the card limit, next to writing the same
# files with plain fwrite, and next to `cp -r` of all its outputs.
add_library(sqa_bench_limit_folder STATIC ${CMAKE_CURRENT_LIST_DIR}/limit_folder.cpp)
target_link_libraries(sqa_bench_limit_folder PUBLIC sqa_core)

add_executable(create_bench ${CMAKE_CURRENT_LIST_DIR}/create_bench.cpp)
target_link_libraries(create_bench PRIVATE sqa_builder sqa_bench_limit_folder benchmark::benchmark)
