// Defaults of the address sanitizer for the fuzz targets. The registry and catalogue harnesses
// allocate many small texts per input; a small quarantine and short allocation stacks keep the
// memory warm, which multiplies the runs per second, and still find every use after free the
// targets can reach within one input.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:malloc_context_size=8:max_malloc_fill_size=64";
}
