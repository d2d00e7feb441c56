// The battery from the kernel's power-supply folders: each entry has a
// "type" (Battery, Mains, ...); a battery gives its charge as energy_now /
// energy_full, charge_now / charge_full or only "capacity" (percent), and its
// "status" (Charging, Discharging, Full, Not charging); mains give "online".
#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngMath.h"
#include "EngPower_MAC.h"

namespace {

std::string power_supply_root = "/sys/class/power_supply";

// The first line of a small file, without its line end; false when unreadable.
bool ReadLine(const std::string& path, std::string* out) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return false;
  char buf[128];
  bool ok = fgets(buf, sizeof(buf), f) != nullptr;
  fclose(f);
  if (!ok) return false;
  buf[strcspn(buf, "\r\n")] = 0;
  *out = buf;
  return true;
}

bool ReadNumber(const std::string& path, long long* out) {
  std::string text;
  if (!ReadLine(path, &text) || text.empty()) return false;
  char* end = nullptr;
  long long v = strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end) return false;
  *out = v;
  return true;
}

EngInt32 Clamp32(long long v) {
  if (v < 0) return 0;
  return v > INT_MAX ? INT_MAX : static_cast<EngInt32>(v);
}

}  // namespace

void BatterySetPowerSupplyRoot_MAC(const char* root) {
  power_supply_root = (root && root[0]) ? root : "/sys/class/power_supply";
}

char BatteryGetDetails_MAC(BatteryDetails* details) {
  if (!details) return 0;
  memset(details, 0, sizeof(*details));
  std::vector<std::string> names;
  if (DIR* dir = opendir(power_supply_root.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());

  int mains_online = -1;  // -1 no mains supply seen
  long long now = -1, full = -1;
  std::string status;
  bool found = false;
  for (const std::string& name : names) {
    const std::string base = power_supply_root + "/" + name + "/";
    std::string type;
    if (!ReadLine(base + "type", &type)) continue;
    if (type == "Mains") {
      long long online = 0;
      if (ReadNumber(base + "online", &online) && online) mains_online = 1;
      else if (mains_online < 0) mains_online = 0;
      continue;
    }
    if (type != "Battery" || found) continue;
    long long present = 1;
    if (ReadNumber(base + "present", &present) && !present) continue;
    // Peripheral batteries (mice, keyboards) do not power the machine.
    long long scope_device = 0;
    std::string scope;
    if (ReadLine(base + "scope", &scope) && scope == "Device") scope_device = 1;
    if (scope_device) continue;
    if (ReadNumber(base + "energy_now", &now)) {
      if (!ReadNumber(base + "energy_full", &full)) full = 100;
    } else if (ReadNumber(base + "charge_now", &now)) {
      if (!ReadNumber(base + "charge_full", &full)) full = 100;
    } else if (ReadNumber(base + "capacity", &now)) {
      full = 100;
    } else {
      continue;
    }
    if (!ReadLine(base + "status", &status)) status.clear();
    found = true;
  }

  if (!found) {
    details->percent = 100;
    details->on_battery_power = 0;
    return 0;
  }
  details->has_battery = 1;
  // An unreadable status counts as charging, as a missing "Is Charging" does.
  details->charging = (status.empty() || status == "Charging") ? 1 : 0;
  if (status == "Discharging") {
    details->on_battery_power = 1;
  } else if (status == "Charging" || status == "Full") {
    details->on_battery_power = 0;
  } else {
    details->on_battery_power = mains_online == 0 ? 1 : 0;
  }
  details->max_capacity = Clamp32(full);
  details->current_capacity = Clamp32(now);
  if (details->max_capacity == 0) {
    details->percent = -1;
  } else {
    EngInt32 p = EngMathRoundDouble(static_cast<double>(details->current_capacity) * 100.0 /
                                    static_cast<double>(details->max_capacity));
    details->percent = p < 0 ? 0 : (p > 100 ? 100 : p);
  }
  return 1;
}
