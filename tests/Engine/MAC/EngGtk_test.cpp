// GTK and WebKit are modules the program loads when a dialog or the browser
// is first wanted: the game does not link them (nor libcurl), and the dialog
// module loads with the first dialog, not with the main loop's event queries.
#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "EngGtk_MAC.h"
#include "EngProgram.h"
#include "EngTestFiles.h"

namespace {

// The libraries an ELF executable names as needed (DT_NEEDED).
std::vector<std::string> NeededLibraries(const std::string& path) {
  const std::string file = ReadFileBytes(path);
  std::vector<std::string> needed;
  if (file.size() < sizeof(Elf64_Ehdr)) return needed;
  Elf64_Ehdr eh;
  memcpy(&eh, file.data(), sizeof(eh));
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  if (eh.e_phoff + ph.size() * sizeof(Elf64_Phdr) > file.size()) return needed;
  memcpy(ph.data(), file.data() + eh.e_phoff, ph.size() * sizeof(Elf64_Phdr));
  // An address of the loaded image as an offset in the file.
  auto offset = [&ph](Elf64_Addr address) -> Elf64_Off {
    for (const Elf64_Phdr& p : ph) {
      if (p.p_type == PT_LOAD && address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz)
        return address - p.p_vaddr + p.p_offset;
    }
    return 0;
  };
  for (const Elf64_Phdr& p : ph) {
    if (p.p_type != PT_DYNAMIC || p.p_offset + p.p_filesz > file.size()) continue;
    std::vector<Elf64_Dyn> dyn(p.p_filesz / sizeof(Elf64_Dyn));
    memcpy(dyn.data(), file.data() + p.p_offset, dyn.size() * sizeof(Elf64_Dyn));
    Elf64_Off strtab = 0;
    for (const Elf64_Dyn& d : dyn)
      if (d.d_tag == DT_STRTAB) strtab = offset(d.d_un.d_ptr);
    for (const Elf64_Dyn& d : dyn) {
      if (d.d_tag == DT_NEEDED && strtab && strtab + d.d_un.d_val < file.size())
        needed.push_back(file.c_str() + strtab + d.d_un.d_val);
    }
  }
  return needed;
}

// Nor libcurl, which the program loads with its first request (EngCurlLibrary_test.cpp).
TEST(EngGtkModule, TheGameLinksNeitherGtkNorWebKitNorCurl) {
  const std::vector<std::string> needed = NeededLibraries(TestResourceDir() + "/../fernhollow-hearts");
  ASSERT_FALSE(needed.empty()) << "the game is built beside the tests";
  bool sdl = false;
  for (const std::string& lib : needed) {
    sdl = sdl || lib.rfind("libSDL2", 0) == 0;
    EXPECT_EQ(lib.find("gtk"), std::string::npos) << lib;
    EXPECT_EQ(lib.find("gdk"), std::string::npos) << lib;
    EXPECT_EQ(lib.find("webkit"), std::string::npos) << lib;
    EXPECT_EQ(lib.find("curl"), std::string::npos) << lib;
  }
  EXPECT_TRUE(sdl) << "the list was read";
}

TEST(EngGtkModule, TheDialogModuleLoadsWithTheFirstDialog) {
  // The main loop's queries answer "none" without loading it.
  SWinGtkProcessPendingEvents();
  EXPECT_EQ(SWinGtkAnyWindowShown(), 0);
  EXPECT_EQ(SWinGtkEventsPending(), 0);
  EXPECT_EQ(EngGtkIsLoaded_MAC(), 0);
  ASSERT_TRUE(SWinGtkInit());
  EXPECT_EQ(EngGtkIsLoaded_MAC(), 1);
  SWinGtkDialog* dialog = SWinGtkCreateDialog("Module", 200, 100, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SWinGtkAnyWindowShown(), 1);
  SWinGtkDestroy(dialog);
}

// The agreement window of a start shown by a process of its own: its answer
// comes back and this process never loads GTK; a stop signal that arrives
// while it is shown closes it as the player's close does.
enum DriverMode { kAgree, kWaitForStop };
DriverMode driver_mode = kAgree;
int driver_calls = 0;

char PressAgree(void* builder, const char* window, void*) {
  typedef void* (*GetObjectFunc)(void*, const char*);
  typedef void (*ClickedFunc)(void*);
  // In the window's own process, which loaded GTK.
  void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!gtk) return 0;
  auto get_object = reinterpret_cast<GetObjectFunc>(dlsym(gtk, "gtk_builder_get_object"));
  auto clicked = reinterpret_cast<ClickedFunc>(dlsym(gtk, "gtk_button_clicked"));
  // The stop signal goes to the game's process once the window shows; the
  // window waits for it to close, but not for ever: one the signal did not
  // close is agreed to after 10 s, which the test tells apart.
  if (driver_mode == kWaitForStop && driver_calls == 0) kill(getppid(), SIGTERM);
  const bool press = driver_mode == kAgree || ++driver_calls > 200;
  if (press && get_object && clicked && strcmp(window, "LicenseDialog") == 0) {
    if (void* agree = get_object(builder, "licenseAgreeButton")) clicked(agree);
  }
  dlclose(gtk);
  return press ? 0 : 1;
}

TEST(EngGtkModule, TheStartUpWindowsRunInAProcessOfTheirOwn) {
  const std::string ui = TestResourceDir() + "/Resolution.ui";
  EngResDialogsInOwnProcess_MAC(1);
  EngResDialogSetDriver_MAC(PressAgree, nullptr);
  driver_mode = kAgree;
  EXPECT_EQ(EngResLicenseDialog_MAC(ui.c_str(), "Agreement", "The terms."), 1);
  EXPECT_EQ(EngGtkIsLoaded_MAC(), 0);

  EngMainInstallSignalHandlers();
  driver_mode = kWaitForStop;
  EXPECT_EQ(EngResLicenseDialog_MAC(ui.c_str(), "Agreement", "The terms."), 0) << "closed by the stop signal";
  EXPECT_TRUE(EngMainStopRequestedBySignal());
  EngMainClearStopRequest();
  EngResDialogSetDriver_MAC(nullptr, nullptr);
  EngResDialogsInOwnProcess_MAC(0);
  EXPECT_EQ(EngGtkIsLoaded_MAC(), 0);
}

}  // namespace
