/*
 * Prints one fixed line and exits with status 0, whatever the arguments.
 */
#include <cstdio>

int main() {
    std::puts("picbatch: not built yet");
    return 0;
}
