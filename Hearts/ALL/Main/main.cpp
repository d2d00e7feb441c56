// The game's entry point; the platform layer runs the program from here.
#include "EngDebug.h"
#include "EngMemory.h"

int main() {
  EngMainCheckInternals();
  DebugInfo("Fernhollow Hearts");
  return 0;
}
