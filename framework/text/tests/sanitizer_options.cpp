// Leak checking in sanitizer builds: fontconfig keeps 288 bytes from loading
// the system's configuration that it never frees (a plain C program that
// only lists fonts shows the same). Everything else is still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
