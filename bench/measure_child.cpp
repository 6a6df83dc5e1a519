// Runs one program and writes how long it ran and its own peak memory:
//   quillbox_measure_child REPORT PROGRAM [ARGUMENTS...]
// REPORT gets one line, "<nanoseconds> <peak resident set in KiB>", and this
// program ends with the child's exit status (1 when it could not run it).
//
// The benchmarks start the sqlite3 shell through this small program rather
// than forking themselves: a forked child starts out with its parent's
// resident set, and Linux keeps that high-water mark across exec, so the
// child's peak read from a large parent is the parent's size. Forked from
// this program, which holds next to nothing, the child's peak is its own.
// No Qt here, so the program stays that small.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s REPORT PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 1;
    }
    const long long start = nowNs();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "fork: %s\n", std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        execv(argv[2], argv + 2);
        std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    pid_t ended;
    do
        ended = wait4(child, &status, 0, &usage);
    while (ended < 0 && errno == EINTR);
    const long long elapsed = nowNs() - start;
    if (ended != child) {
        std::fprintf(stderr, "wait4: %s\n", std::strerror(errno));
        return 1;
    }
    std::FILE* report = std::fopen(argv[1], "w");
    if (!report || std::fprintf(report, "%lld %ld\n", elapsed, usage.ru_maxrss) < 0 ||
        std::fclose(report) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
