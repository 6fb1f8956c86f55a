# The viewer's start-up to its first shown window for a quiz at the size limit, next to a
# minimal Qt dialog shown the same way.
if(TARGET sqa_viewer_window)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(viewer_startup_bench ${CMAKE_CURRENT_LIST_DIR}/viewer_startup_bench.cpp)
  target_link_libraries(viewer_startup_bench PRIVATE sqa_viewer_window Qt6::Test
                        benchmark::benchmark)
endif()
