// build/ruvo-invoke: runs the program's commands from standard input, one JSON request a line.
#include <iostream>

#include "lib/invoke_runner.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  return app_lib::run_invoke(std::cin, std::cout);
}
