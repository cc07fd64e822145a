// The owner of the tests' shared precompiled header; it is built, never run.
int main() {
    return 0;
}
