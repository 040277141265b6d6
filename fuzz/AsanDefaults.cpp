// Sanitizer defaults of every fuzz target. AddressSanitizer's quarantine of freed memory is 256 MiB by
// default: a target that builds and drops a large object graph per input then touches fresh pages on almost
// every allocation, and page faults and the allocator's fill take most of its time. A 16 MiB quarantine still
// holds the memory of the last several inputs (use after free stays caught) and about doubles the inputs per
// second of such targets. ASAN_OPTIONS set by the caller still wins.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
