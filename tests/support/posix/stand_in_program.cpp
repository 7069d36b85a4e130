/*
 * Copies /bin/true under a new name; copy_file throws if the target already exists.
 */
#include "support/stand_in_program.h"

std::filesystem::path CopyStandInProgram(const std::filesystem::path& folder,
                                         const std::string& name) {
  const std::filesystem::path program = folder / name;
  std::filesystem::copy_file("/bin/true", program);
  return program;
}
