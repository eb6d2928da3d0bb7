// The checked build's (ZK_SANITIZE) options, built into every program, module and test so
// that no environment has to carry them: the end-to-end tests preload libfaketime ahead of
// ASan's runtime, and the leak checker passes over the caches that the modules' libraries
// keep for the whole process (fontconfig's configuration, pango's font maps, libical's time
// zones, SDL's D-Bus link).

extern "C" const char* __asan_default_options() {
    return "verify_asan_link_order=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libical.so\n"
           "leak:libicuuc.so\n"
           "leak:libSDL2\n"
           "leak:libdbus-1.so\n"
           "leak:libX11.so\n";
}
