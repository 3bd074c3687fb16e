// build/ruvo: the desktop application.
#include <cstdio>

int main() {
  std::fputs("ruvo: the desktop window is not built yet; use build/ruvo-invoke\n", stderr);
  return 1;
}
