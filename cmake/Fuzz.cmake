# The fuzzing build (scripts/build fuzz): clang, every library instrumented for libFuzzer's coverage
# and checked by AddressSanitizer and UndefinedBehaviorSanitizer, so that a fault deep in the game
# stops the run at the input that caused it. Only the fuzz targets are built.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang++: scripts/build fuzz chooses it")
endif()
# g++'s warning set names options clang does not know; here warnings are shown, not made errors.
set(QM_WARNINGS -Wall -Wno-unused-parameter -Wno-unused-private-field -Wno-missing-field-initializers)
# The check of indirect calls' types is left out: clang 14 cannot emit it for coroutines.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
  -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
set(QM_TESTS OFF)
set(QM_BENCH OFF)
