// Under AddressSanitizer, an allocation too large for the machine fails as it does in a normal
// build (the allocator answers null and Qt throws std::bad_alloc), instead of ending the
// program: reading damaged stored text relies on that failure being reported.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
