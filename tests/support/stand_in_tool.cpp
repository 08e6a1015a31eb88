// A compiled stand-in for dmgraph, quick to start: it does nothing, or with STAND_IN_FLOOD set
// writes that many bytes of a fixed pseudo-random stream to its output, far faster than a
// shell could. With STAND_IN_MARK set too, it creates that file once a tenth is written, and
// STAND_IN_DONE once all is. Run
// for an entry NAME with STAND_IN_MARK_NAME set, it creates that file: how a test learns that
// a run got so far without reading the screen.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void createFile(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (const char* mark = std::getenv(("STAND_IN_MARK_" + std::string(argv[1])).c_str()))
            createFile(mark);
    }
    const char* flood = std::getenv("STAND_IN_FLOOD");
    if (flood == nullptr) return 0;
    const char* mark = std::getenv("STAND_IN_MARK");
    const unsigned long long total = std::strtoull(flood, nullptr, 10);
    std::uint64_t state = 88172645463325252ULL;
    std::array<unsigned char, 65536> block;
    bool marked = mark == nullptr;
    for (unsigned long long left = total; left > 0;) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            block[i] = static_cast<unsigned char>(state >> 32);
        }
        const std::size_t count =
            left < block.size() ? static_cast<std::size_t>(left) : block.size();
        for (std::size_t done = 0; done < count;) {
            const ssize_t written = write(STDOUT_FILENO, block.data() + done, count - done);
            if (written <= 0) return 1;
            done += static_cast<std::size_t>(written);
        }
        left -= count;
        if (!marked && total - left >= total / 10) {
            createFile(mark);
            marked = true;
        }
    }
    if (const char* done = std::getenv("STAND_IN_DONE")) createFile(done);
    return 0;
}
