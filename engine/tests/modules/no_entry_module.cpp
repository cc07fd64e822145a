// A library that is not a UI module: it exports no entry.
extern "C" __attribute__((visibility("default"))) int tarvelo_something_else() {
    return 1;
}
