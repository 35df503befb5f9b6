// The standalone program's entry, compiled into each platform's program (not into the host library,
// whose users bring their own entry): the platform's preparation, the host's start-up, then the
// platform's message loop, from which the program ends.
#include "host/platform.h"
#include "host/standalone_host.h"

int main() {
  StandaloneHostStartUp(StandaloneHostPreInitialise);
  StandaloneHostMessageLoop(&standalonePlugin);
  return 0;
}
