/* The process-start yardstick of the agent benches: fork, exec and wait of a program, run N
 * times; prints the median and the minimum in milliseconds.
 * Usage: bench_process_start N program [args...] */
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double mono_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int cmp(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s N program [args...]\n", argv[0]);
        return 2;
    }
    const int n = atoi(argv[1]);
    if (n < 1) return 2;
    double *t = malloc(sizeof *t * (size_t)n);
    if (!t) return 1;
    for (int i = 0; i < n; i++) {
        const double t0 = mono_ms();
        const pid_t pid = fork();
        if (pid == 0) {
            execv(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            fprintf(stderr, "%s did not run\n", argv[2]);
            return 1;
        }
        t[i] = mono_ms() - t0;
    }
    qsort(t, (size_t)n, sizeof *t, cmp);
    printf("process start: median %.3f ms, min %.3f ms (%d runs of %s)\n", t[n / 2], t[0], n,
           argv[2]);
    free(t);
    return 0;
}
