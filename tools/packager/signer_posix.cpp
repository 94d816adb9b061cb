#include "signer.h"

#include <errno.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

int RunProgram(const std::vector<std::string> &args, std::string &error)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start ") + args[0] + ": " + strerror(errno);
        return -1;
    }
    if (pid == 0) {
        execvp(argv[0], argv.data());
        fprintf(stderr, "packager: cannot start %s: %s\n", argv[0], strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost ") + args[0] + ": " + strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        error = std::string("cannot start ") + args[0] + " (is it installed?)";
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
