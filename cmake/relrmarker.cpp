// The program's one reference to glibc's GLIBC_ABI_DT_RELR version, which a loader that reads packed relative
// relocations requires of a program that has them. Kept by the linker's section garbage collection.
__asm__(".symver klRelrVersionMarker, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
extern "C" const char klRelrVersionMarker;
extern "C" __attribute__((used, retain)) const void* const klRelrVersionReference = &klRelrVersionMarker;
