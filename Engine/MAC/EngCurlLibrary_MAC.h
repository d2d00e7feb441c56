// libcurl is not linked: the program loads it with its first request
// (EngCurlLibrary_MAC.cpp defines the libcurl functions the program calls,
// forwarding each to the loaded library).
#pragma once

// 1 once the library has been loaded.
char EngCurlLibraryIsLoaded_MAC();
