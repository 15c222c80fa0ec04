// The environment program: runs the start-up sequence and, with no window to
// show yet, ends cleanly.
#include <cstdio>

int main(int argc, char **argv) {
  (void)argc;
  (void)argv;
  return 0;
}
