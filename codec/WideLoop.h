// Marks a function whose loops are worth building twice, for processors with AVX2 and for any
// x86-64; the version is chosen once, when the program is loaded.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TREVIX_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define TREVIX_WIDE_LOOP
#endif
