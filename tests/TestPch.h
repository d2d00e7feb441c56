// The headers nearly every test includes, compiled once as the test programs'
// precompiled header. Only outside headers: a change to our own would rebuild
// every test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
