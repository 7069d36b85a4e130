#include "platform/update_script.h"

#include "platform/process.h"

namespace platform {
namespace {

// A single-quoted shell word; a quote inside becomes '\''. Relative names get
// "./" so that none can be taken for an option or looked up on the PATH.
std::string Quoted(const std::string& name) {
  std::string word = name.empty() || name.front() == '/' ? name : "./" + name;
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

const char* const kUpdateScriptName = "update.sh";

std::string ComposeUpdateScript(const UpdateScriptPlan& plan) {
  const std::string launcher = Quoted(plan.launcher.string());
  std::string script = "#!/bin/sh\n";
  script += "kill -TERM " + std::to_string(plan.processId) + " 2>/dev/null\n";
  script += "sleep 2\n";
  script += "rm -f -- " + Quoted(plan.runningFileName) + "\n";
  if (plan.replacementExists) {
    script += "mv -f -- " + Quoted(plan.launcher.string() + ".new") + " " + launcher + "\n";
  }
  script += "chmod +x -- " + launcher + "\n";
  script += "setsid " + launcher + " </dev/null >/dev/null 2>&1 &\n";
  script += "rm -f -- \"$0\"\n";
  return script;
}

bool RunUpdateScript(const std::filesystem::path& script,
                     const std::filesystem::path& workingFolder) {
  return StartDetached({"/bin/sh", script.string()}, workingFolder);
}

}  // namespace platform
