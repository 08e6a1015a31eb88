// Commits one fault the sanitizers report, for the test that shows such a report from a
// program the tests start fails the test.
//   sanitizer_fault leak|overflow|undefined|none

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Kept where the compiler cannot drop it, then forgotten.
void* volatile leakedBlock;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sanitizer_fault leak|overflow|undefined|none\n");
        return 2;
    }
    const char* fault = argv[1];
    if (std::strcmp(fault, "leak") == 0) {
        leakedBlock = std::malloc(64);
        leakedBlock = nullptr;
    } else if (std::strcmp(fault, "overflow") == 0) {
        // A size known only when the program runs, so that the address checks find the store,
        // not the object-size checks; volatile, so that the store is not dropped with the block.
        const std::size_t size = std::strlen(fault);
        volatile char* buffer = static_cast<char*>(std::malloc(size));
        buffer[size] = 1;
        std::free(const_cast<char*>(buffer));
    } else if (std::strcmp(fault, "undefined") == 0) {
        volatile int largest = INT_MAX;
        volatile int sum = largest + argc;
        std::printf("%d\n", sum);
    } else if (std::strcmp(fault, "none") != 0) {
        return 2;
    }
    return 0;
}
