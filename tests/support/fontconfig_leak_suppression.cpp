// LeakSanitizer: fontconfig keeps the fonts that pango looked up in caches it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
