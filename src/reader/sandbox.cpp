// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/sandbox.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>

std::string closeTheDoor()
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return std::string("no new privileges: ") + std::strerror(errno);
    }
    // What is not allowed fails as a refused permission: the libraries
    // take that for a file they cannot have, and the read goes on or fails.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (filter == nullptr) {
        return "no system call filter";
    }
    // Reading and writing what it holds; its memory; its threads and their
    // waits; time; its own end.
    const int allowed[] = {
        SCMP_SYS(read),          SCMP_SYS(pread64),      SCMP_SYS(readv),        SCMP_SYS(preadv),
        SCMP_SYS(write),         SCMP_SYS(pwrite64),     SCMP_SYS(writev),       SCMP_SYS(lseek),
        SCMP_SYS(close),         SCMP_SYS(fstat),        SCMP_SYS(newfstatat),   SCMP_SYS(statx),
        SCMP_SYS(fcntl),         SCMP_SYS(dup),          SCMP_SYS(dup3),         SCMP_SYS(ftruncate),
        SCMP_SYS(memfd_create),  SCMP_SYS(sendmsg),      SCMP_SYS(recvmsg),      SCMP_SYS(poll),
        SCMP_SYS(ppoll),         SCMP_SYS(mmap),         SCMP_SYS(munmap),       SCMP_SYS(mremap),
        SCMP_SYS(mprotect),      SCMP_SYS(madvise),      SCMP_SYS(brk),          SCMP_SYS(futex),
        SCMP_SYS(set_robust_list), SCMP_SYS(rseq),       SCMP_SYS(sched_yield),  SCMP_SYS(sched_getaffinity),
        SCMP_SYS(getpid),        SCMP_SYS(gettid),       SCMP_SYS(getuid),       SCMP_SYS(geteuid),
        SCMP_SYS(getgid),        SCMP_SYS(getegid),      SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask),
        SCMP_SYS(rt_sigreturn),  SCMP_SYS(sigaltstack),  SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres),
        SCMP_SYS(gettimeofday),  SCMP_SYS(nanosleep),    SCMP_SYS(clock_nanosleep), SCMP_SYS(getrusage),
        SCMP_SYS(times),         SCMP_SYS(sysinfo),      SCMP_SYS(getrandom),    SCMP_SYS(restart_syscall),
        SCMP_SYS(exit),          SCMP_SYS(exit_group),   SCMP_SYS(membarrier),   SCMP_SYS(getcpu),
    };
    int failed = 0;
    for (const int call : allowed) {
        failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
    }
#ifdef __SANITIZE_ADDRESS__
    // The undefined-behaviour checks test whether memory may be read by
    // writing it into a pipe of their own; refused, they report every
    // virtual call as made on a wrong object.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(pipe2), 0);
#endif
    // Threads of its own, and no other process: a clone must share the
    // memory and be a thread. The newer clone passes its flags where the
    // filter cannot look; the C library then falls back to the older one.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD | CLONE_VM, CLONE_THREAD | CLONE_VM));
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // A signal only to itself (an abort raises one).
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                               SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid()), 0));
    if (failed != 0) {
        seccomp_release(filter);
        return "the system call filter could not be made";
    }
    const int loaded = seccomp_load(filter);
    seccomp_release(filter);
    return loaded == 0 ? std::string() : std::string("the system call filter: ") + std::strerror(-loaded);
}
