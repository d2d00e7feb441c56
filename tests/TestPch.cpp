// Compiles the tests' precompiled header once for every test program to reuse.
#include "TestPch.h"
