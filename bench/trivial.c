/* The baseline of the start-up benchmark: a C program that prints a version and exits. */
#include <stdio.h>

int main(void) {
    puts("0000000");
    return 0;
}
