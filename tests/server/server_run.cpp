// server_run COMMAND [ARGUMENT...]
// Runs COMMAND with DBSUITE_SERVER naming a throwaway server (server.h) whose database holds the
// five samples as makedb --server loads them, then stops the server and removes its folder.
// Exits with the command's status (1 when the server cannot start or the command cannot run).
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "tests/server/server.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    if (servertest::SocketFolder().empty()) {
        std::fprintf(stderr, "server_run: the test server did not start\n");
        servertest::StopServer();
        return 1;
    }
    setenv("DBSUITE_SERVER", servertest::OwnerUri().c_str(), 1);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int status = 1;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        status = 1;
    } else if (WIFEXITED(status)) {
        status = WEXITSTATUS(status);
    } else {
        status = 1;
    }
    servertest::StopServer();
    return status;
}
