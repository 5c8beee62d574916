#include <cstdio>
#include <cstdlib>

#include "cli/Run.h"

int main(int argc, char** argv) {
    const int status = charart::cli::Run({argv + (argc > 0 ? 1 : 0), argv + argc});
    // Run has written everything and given back the graphics session; what is left (the
    // libraries' fonts, caches and state) goes with the process at once, where tearing it down
    // piece by piece took a short run a twentieth of its time. Sanitizer builds exit normally,
    // so that the leak check still sees the whole run.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}
