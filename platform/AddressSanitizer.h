#pragma once

// LUMORA_ADDRESS_SANITIZER is defined in a build with AddressSanitizer (GCC says so with
// __SANITIZE_ADDRESS__, Clang through __has_feature). Such a build keeps its own allocator,
// reserves terabytes of address space for its shadow memory and checks for leaks as the
// process exits.
#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_ADDRESS_SANITIZER 1
#endif
#endif
