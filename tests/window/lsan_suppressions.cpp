// The display's libraries keep allocations for the life of the process (the GL driver, the X and D-Bus
// connections SDL opens, the loader's records of the driver's libraries); they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n"
           "leak:libglapi.so\n"
           "leak:libdrm.so\n"
           // the dynamic loader's own books of what the driver loaded
           "leak:ld-linux-x86-64.so\n"
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n";
}

// The leak check at exit must not scan thread-local storage here: the GL driver is loaded with dlopen and
// its dynamic TLS blocks are sometimes read by the checker as a wild range, which crashes it after every
// test has passed (more often on a busy machine). Nothing of ours lives in thread-local storage.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
