// A test home for the code that talks to the maker's web service: HOME and
// the XDG data and config folders in a temporary folder (the Desktop is
// <home>/Desktop), the game's data folder set up, the web service started
// with the setting "WebSiteAddress" pointing at it, libcurl set up, native
// popups recorded instead of shown, and an engine clock that moves a quarter
// of a second at every read, so that a timed wait in the code ends at once.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "EngTestWebService.h"

class WebServiceHomeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Desktop(const std::string& rest = "") const;
  std::string Data(const std::string& file) const;
  // The native popups shown since the start, each "type|title|text".
  static std::vector<std::string>& Popups();
  // A GET of the web service's test page of the extras, parsed by the caller.
  std::string Extras() const { return service_->Get("/_test/extras"); }
  void SeedExtras(const std::string& json) const { service_->Post("/_test/extras", json); }

  TempDir home_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<TestSettings> settings_;

 private:
  std::map<std::string, std::string> saved_;
};

// Puts a recording xdg-open first on PATH: the test program itself under that
// name (see TestMain.cpp), which appends its arguments, one a line, then "--"
// to the record file. The destructor restores PATH.
class XdgOpenRecorder {
 public:
  XdgOpenRecorder();
  ~XdgOpenRecorder();
  XdgOpenRecorder(const XdgOpenRecorder&) = delete;
  XdgOpenRecorder& operator=(const XdgOpenRecorder&) = delete;
  std::string Record() const { return bin_ / "record.txt"; }
  const TempDir& Bin() const { return bin_; }
  // The record once it holds the given number of calls (at most 10 s).
  std::string WaitForCalls(int calls) const;
  // The stand-in ends with this status from now on, as an xdg-open that
  // finds no browser does (3).
  void EndWith(int status) const;

 private:
  TempDir bin_;
  std::string old_path_;
};
