// Runs a program under a resource limit, as `ulimit` in a shell would start it. The limit on
// processes does not bind root, so with --unprivileged a root caller first becomes the
// unprivileged user of the tests.
//   with_limits [--unprivileged] (nofile|nproc) COUNT PROGRAM [ARGUMENT...]

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/unprivileged_child.hpp"

int main(int argc, char** argv) {
    using namespace doomtools::picbatch::test;
    int first = 1;
    const bool unprivileged = argc > first && std::strcmp(argv[first], "--unprivileged") == 0;
    if (unprivileged) ++first;
    if (argc < first + 3) {
        std::fprintf(stderr,
                     "usage: with_limits [--unprivileged] (nofile|nproc) COUNT PROGRAM...\n");
        return 2;
    }
    const bool files = std::strcmp(argv[first], "nofile") == 0;
    if (!files && std::strcmp(argv[first], "nproc") != 0) {
        std::fprintf(stderr, "with_limits: no limit named %s\n", argv[first]);
        return 2;
    }
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(unprivilegedGroup) != 0 ||
         setuid(unprivilegedUser) != 0)) {
        std::perror("with_limits: giving up root");
        return 1;
    }
    const rlim_t count = std::strtoul(argv[first + 1], nullptr, 10);
    const rlimit limit{count, count};
    if (setrlimit(files ? RLIMIT_NOFILE : RLIMIT_NPROC, &limit) != 0) {
        std::perror("with_limits: setrlimit");
        return 1;
    }
    execv(argv[first + 2], argv + first + 2);
    std::perror("with_limits: exec");
    return 1;
}
