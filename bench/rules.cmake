# The high-score file: what entering a game costs (the locked read, the write, the flushes to
# the disk), and what a frame that ends a game spends while another game holds the lock.
# Run by hand: <build>/bench/bench_hiscore [folder] [writes]
add_executable(bench_hiscore ${CMAKE_CURRENT_LIST_DIR}/hiscore_write.cpp)
target_link_libraries(bench_hiscore PRIVATE quill)
