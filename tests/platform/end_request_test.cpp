// Hang-up and termination: the program's rescue runs in the wait, then the program ends with
// the signal, as the shell and the loader expect.
#include "end_request.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "current_frontend.h"
#include "frontend.h"
#include "headless.h"
#include "machine.h"
#include "machine_wait.h"

namespace {

int g_marker = -1;

void write_marker() {
    const ssize_t ignored = write(g_marker, "r", 1);
    (void)ignored;
}

// A child that waits as a program does, with a rescue that writes one byte to marker.
pid_t start_waiting_child(int marker) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        g_marker = marker;
        pc98::frontend_install(std::make_unique<pc98::HeadlessFrontEnd>());
        pc98::end_requests_start();
        pc98::set_end_rescue(write_marker);
        int never[2];
        if (pipe(never) != 0) _exit(2);
        pc98::machine_watch(never[0], [] {});
        const ssize_t ignored = write(ready[1], "x", 1);
        (void)ignored;
        for (;;) pc98::machine_wait(50);
    }
    close(ready[1]);
    char c;
    const bool started = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    return started ? pid : -1;
}

TEST(EndRequest, TheRescueRunsOnceAndTheProgramEndsWithTheSignal) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        int marker[2];
        ASSERT_EQ(pipe2(marker, O_NONBLOCK), 0);
        const pid_t pid = start_waiting_child(marker[1]);
        ASSERT_GT(pid, 0);
        close(marker[1]);
        kill(pid, sig);
        kill(pid, sig);  // the loader passes on a hang-up the child also got itself
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        char got[4];
        EXPECT_EQ(read(marker[0], got, sizeof got), 1);
        close(marker[0]);
    }
}

}  // namespace
