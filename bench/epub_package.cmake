# Writing the packaged book at the card limit, next to `zip -qr` of the EPUB tree.
add_executable(epub_package_bench ${CMAKE_CURRENT_LIST_DIR}/epub_package_bench.cpp)
target_link_libraries(epub_package_bench PRIVATE sqa_builder sqa_bench_limit_folder
                      benchmark::benchmark)
