# The libFuzzer target runs the program on in-memory inputs, over the memory
# module of the platform layer in place of a system's. It needs clang.
if(TOVIK_FUZZ)
  set(TOVIK_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
  tovik_core_library(tovik_core_memory src/platform/memory.cc)
  target_compile_options(tovik_core_memory PRIVATE
    -fsanitize=fuzzer-no-link ${TOVIK_FUZZ_FLAGS})
  add_executable(tovik_fuzz fuzz/tovik_fuzz.cc)
  target_compile_options(tovik_fuzz PRIVATE -fsanitize=fuzzer ${TOVIK_FUZZ_FLAGS})
  target_link_options(tovik_fuzz PRIVATE -fsanitize=fuzzer ${TOVIK_FUZZ_FLAGS})
  target_link_libraries(tovik_fuzz PRIVATE tovik_core_memory)
endif()
