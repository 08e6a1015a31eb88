// Runs a program under a resource limit, as `ulimit` in a shell would start it: open files,
// processes, the size of a file it writes (fsize, in bytes) or its address space (as, in
// bytes). The limit on processes does not bind root, so with --unprivileged a root caller
// first becomes the unprivileged user of the tests.
//   with_limits [--unprivileged] (nofile|nproc|fsize|as) COUNT PROGRAM [ARGUMENT...]

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "tests/support/unprivileged_child.hpp"

int main(int argc, char** argv) {
    using namespace doomtools::picbatch::test;
    int first = 1;
    const bool unprivileged = argc > first && std::strcmp(argv[first], "--unprivileged") == 0;
    if (unprivileged) ++first;
    if (argc < first + 3) {
        std::fprintf(stderr,
                     "usage: with_limits [--unprivileged] (nofile|nproc|fsize|as) COUNT "
                     "PROGRAM...\n");
        return 2;
    }
    struct Named {
        const char* name;
        int resource;
    };
    static constexpr Named limits[] = {{"nofile", RLIMIT_NOFILE},
                                       {"nproc", RLIMIT_NPROC},
                                       {"fsize", RLIMIT_FSIZE},
                                       {"as", RLIMIT_AS}};
    const Named* chosen = std::begin(limits);
    while (chosen != std::end(limits) && std::strcmp(chosen->name, argv[first]) != 0) ++chosen;
    if (chosen == std::end(limits)) {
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
    if (setrlimit(chosen->resource, &limit) != 0) {
        std::perror("with_limits: setrlimit");
        return 1;
    }
    execv(argv[first + 2], argv + first + 2);
    std::perror("with_limits: exec");
    return 1;
}
