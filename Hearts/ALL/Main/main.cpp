// The game's entry point: the platform layer runs the program from here.
#include "EngProgram.h"

int main(int argc, char** argv) { return EngMain_MAC(argc, argv); }
