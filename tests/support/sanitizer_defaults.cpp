// The sanitizers' options for every test binary, asked for by the
// sanitizers' runtimes at start. The tests' environment names the same
// options, but a discovered test gets only the first of its variables; a
// variable that does reach a test still overrides these.
#ifndef TALVORIN_ASAN_OPTIONS
#error "the build names the sanitizers' options"
#endif

extern "C" const char* __asan_default_options() {
  return TALVORIN_ASAN_OPTIONS;
}

extern "C" const char* __ubsan_default_options() {
  return TALVORIN_UBSAN_OPTIONS;
}

extern "C" const char* __lsan_default_options() {
  return TALVORIN_LSAN_OPTIONS;
}
