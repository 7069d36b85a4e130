#include "support/stand_in_program.h"

#include "support/run_program.h"

std::filesystem::path CopyStandInProgram(const std::filesystem::path& folder,
                                         const std::string& name) {
  const std::filesystem::path program = folder / (name + ".exe");
  std::filesystem::copy_file(BuiltProgram("stand-in-program"), program);
  return program;
}
