// Overflows an int on purpose: a program with undefined behaviour, as a test would start it.
#include <climits>
#include <cstdio>

int main(int argc, char**) {
    volatile int value = INT_MAX;
    value = value + argc;
    std::printf("%d\n", value);
    return 0;
}
