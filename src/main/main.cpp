// build/ruvo: the desktop application.
#include <cstdio>
#include <string>
#include <vector>

#include "lib/run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const auto outcome = app_lib::run(arguments);
  // Only a failed shell build fills `error`. A failed configuration thread has printed its own
  // line, so just its status 101 passes through below.
  if (!outcome.error.empty()) {
    std::fprintf(stderr, "ruvo: running the application failed: %s\n", outcome.error.c_str());
    return 1;
  }
  return outcome.status;
}
