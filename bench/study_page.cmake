# The study page at the card limit: its size against its goal and the time to render it,
# next to the browser page from the same book model; with node and playwright-core, both
# pages' time to the first tap in headless Chromium (bench/study_page_ready.mjs).
add_executable(study_page_bench ${CMAKE_CURRENT_LIST_DIR}/study_page_bench.cpp)
target_link_libraries(study_page_bench PRIVATE sqa_builder sqa_bench_limit_folder
  benchmark::benchmark)
target_compile_definitions(study_page_bench PRIVATE
  SQA_STUDY_READY_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/study_page_ready.mjs")
