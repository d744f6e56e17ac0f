// LeakSanitizer: the C library's newlocale never frees the search path it builds from LOCPATH
// (DecimalPointLocale loads its locale through it).
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }
