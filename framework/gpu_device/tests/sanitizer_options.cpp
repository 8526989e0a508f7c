// Leak checking in sanitizer builds. Mesa's software driver keeps small
// allocations for the life of its loaded module and is unloaded when the EGL
// display ends, so its leaks show without a module name and no suppression
// can match them. Keeping the driver loaded for the whole test run names
// them; everything of ours is still checked.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void KeepSoftwareDriverLoaded() {
  std::string folders = "/usr/lib/x86_64-linux-gnu/dri:/usr/lib/dri:/usr/lib64/dri";
  if (const char* custom = std::getenv("LIBGL_DRIVERS_PATH")) folders = std::string(custom) + ":" + folders;
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && dlopen((folder + "/swrast_dri.so").c_str(), RTLD_LAZY | RTLD_NODELETE)) return;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa.so\nleak:libglapi.so\nleak:libfontconfig.so\n";
}
