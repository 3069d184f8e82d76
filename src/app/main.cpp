#include <iostream>

#include "app/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fw::CommandLine cl;
  try {
    cl = fw::CommandLine::parse(args);
  } catch (const std::invalid_argument& e) {
    std::cerr << "fallwise: " << e.what() << "\n" << fw::CommandLine::usage();
    return 2;
  }
  if (cl.help) {
    std::cout << fw::CommandLine::usage();
    return 0;
  }
  return fw::runApp(cl);
}
