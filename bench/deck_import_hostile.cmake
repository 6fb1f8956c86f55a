# The import of a table of hostile decks next to flat decks of the same sizes, each run as
# zandel-cli in a process of its own: time, peak memory, and the outcome under an
# address-space limit.
add_executable(deck_import_hostile_bench ${CMAKE_CURRENT_LIST_DIR}/deck_import_hostile_bench.cpp)
target_link_libraries(deck_import_hostile_bench PRIVATE benchmark::benchmark PkgConfig::SQLITE3
  PkgConfig::LIBZIP)
target_compile_definitions(deck_import_hostile_bench PRIVATE
  ZANDEL_CLI_PATH="$<TARGET_FILE:zandel-cli>")
add_dependencies(deck_import_hostile_bench zandel-cli)
