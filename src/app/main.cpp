#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "app/command_line.h"
#include "app/verify.h"
#include "platform/engine/versions.h"

int main(int argc, char** argv) {
  // A launcher may start us with stdin/stdout/stderr closed; keep those numbers taken so the log
  // file or the store can never end up on them and receive stray library output.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  std::vector<std::string> args(argv + 1, argv + argc);
  fw::CommandLine cl;
  try {
    cl = fw::CommandLine::parse(args);
  } catch (const std::invalid_argument& e) {
    std::cerr << "fallwise: " << e.what() << "\n" << fw::CommandLine::usage();
    return 2;
  }
  if (cl.help) {
    std::cout << fw::CommandLine::usage() << "\n" << fw::CommandLine::helpText();
    return 0;
  }
  if (cl.version) {
    std::cout << "fallwise " << FALLWISE_VERSION << "\n" << fw::libraryVersions() << "\n";
    return 0;
  }
  if (cl.verify) {
    fw::VerifyOptions v;
    v.entries = cl.verifyEntries;
    v.variants = int(cl.variants);
    v.seed = cl.seed;
    v.json = cl.json;
    v.assets = cl.assets;
    v.jobs = int(cl.jobs);
    return fw::runVerify(v);
  }
  return fw::runApp(cl);
}
