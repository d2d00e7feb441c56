// The game's entry point: the command line is read first (a request for the
// usage is answered before anything opens a window or a folder), then the
// platform layer runs the program from here.
#include <cstdio>
#include <cstring>

#include "EngProgram.h"

namespace {

// Serves both as the answer to a help request and as the tail of the error message. It is printed
// with fputs or as a "%s" argument, so a percent sign in it would come out as written.
const char kUsage[] =
    "usage: fernhollow-hearts [--help]\n"
    "\n"
    "Fernhollow Hearts: Hearts against computer players on this machine, or\n"
    "against other people over the network. The display, sound and language\n"
    "are chosen in the start-up window and the game's options, not here.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this text and exit\n"
    "\n"
    "Environment:\n"
    "  XDG_DATA_HOME    holds the data folder (default ~/.local/share)\n"
    "  XDG_CONFIG_HOME  holds user-dirs.dirs, which names the Desktop,\n"
    "                   Documents, Downloads and Pictures folders offered for\n"
    "                   pictures and award transfers (default ~/.config)\n"
    "  HOME             the home folder those defaults lie in\n"
    "  FH_SETTINGS      a settings file to read in place of\n"
    "                   Resources/Settings.json (service addresses, keys)\n"
    "  LC_ALL, LC_MESSAGES, LANG\n"
    "                   the locale whose country a new player starts with\n"
    "\n"
    "Files:\n"
    "  $XDG_DATA_HOME/Fernhollow/Fernhollow Hearts/\n"
    "                   the data folder: players, saved games, statistics,\n"
    "                   awards and the start-up settings (Resolution.dat);\n"
    "                   one copy of the game uses it at a time\n"
    "  .../LogFile.txt  the log of the current run (LogFile.old.txt: the\n"
    "                   run before)\n"
    "  $XDG_DATA_HOME/Fernhollow/Common/\n"
    "                   what the maker's games share\n"
    "  Resources/       beside the program: its data files and Settings.json\n";

}  // namespace

// Both paths through the loop body return, so the first argument alone decides: "-h x" prints the
// usage and exits with 0, while "x -h" reports x and exits with 2.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      fputs(kUsage, stdout);
      return 0;
    }
    // Goes to stderr, so stdout carries the usage only when it was asked for.
    fprintf(stderr, "fernhollow-hearts: unknown option '%s'\n%s", argv[i], kUsage);
    return 2;
  }
  // Reached only when no argument was given; its result becomes the exit status of the program.
  return EngMain_MAC(argc, argv);
}
