#pragma once

#include <cstddef>
#include <cstdint>

// libFuzzer's entry points, defined by the state fuzz target and called by libFuzzer or, in the
// plain build, by the replay program.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
