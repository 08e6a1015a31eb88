// A compiled stand-in for dmgraph, quick to start: it does nothing, or with STAND_IN_FLOOD set
// writes that many bytes of a fixed pseudo-random stream to its output, far faster than a
// shell could. With STAND_IN_MARK set too, it creates that file once a tenth is written, and
// STAND_IN_DONE once all is. Run
// for an entry NAME with STAND_IN_MARK_NAME set, it creates that file: how a test learns that
// a run got so far without reading the screen. With STAND_IN_ARGV set, it first appends its
// whole argument vector to that file, its own name first, each argument ended by a byte 0:
// what it was started as, which a script cannot tell (the kernel gives it the script's path
// in place of its name).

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
    if (const char* record = std::getenv("STAND_IN_ARGV")) {
        std::string all;
        for (int i = 0; i < argc; ++i) all.append(argv[i]).push_back('\0');
        const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, all.data(), all.size()) != static_cast<ssize_t>(all.size()))
            return 1;
        close(fd);
    }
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
