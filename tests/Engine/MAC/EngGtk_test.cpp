// GTK and WebKit are modules the program loads when a dialog or the browser
// is first wanted: the game does not link them (nor libcurl), and the dialog
// module loads with the first dialog, not with the main loop's event queries.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngGtk_MAC.h"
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

}  // namespace
