# The tagged reader's target.
add_executable(fin_fuzz fin_fuzz.cpp)
target_link_libraries(fin_fuzz PRIVATE zurcore_fuzz)
target_link_options(fin_fuzz PRIVATE -fsanitize=fuzzer)
