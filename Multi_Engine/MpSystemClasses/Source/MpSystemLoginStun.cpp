// The login's STUN step: before the lobby peer takes the player's port, a
// wait thread asks the STUN servers under which public address and port the
// router shows that port, so that LOGIN_V6 can tell the lobby server.
//
// The query may outlive the login's 7-second wait (a name lookup that
// hangs), so the thread uses nothing of the login's: it gets the port by
// value and writes only process-wide results. mps_stun_mutex is held by the
// query for its whole run; the login takes it after the wait, so that it
// waits for a query still running (bounded by the mutex's 15 seconds) and
// the next query never shares the ports with this one. The results
// themselves sit under a second, briefly held lock, so that a login never
// reads them while a late query writes them.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "EngDebug.h"
#include "EngMutex.h"
#include "EngThread.h"
#include "MpSystem.h"
#include "Stun.h"

namespace {

const double kStunWaitSeconds = 7.0;
const double kStunLockSeconds = 15.0;

std::atomic<char> mps_use_stun{1};
// Logins of this process that passed the conditions for a query.
std::atomic<int> mps_stun_attempts{0};

// Never destroyed: a query abandoned by its wait may still hold it while
// the process ends.
EngMutex& MpsStunMutex() {
  static EngMutex* mps_stun_mutex = new EngMutex(kStunLockSeconds);
  return *mps_stun_mutex;
}

std::mutex mps_stun_result_mutex;
char mps_stun_net_ip_old[16] = "";
EngUInt16 mps_stun_net_port_old = 0;
char mps_got_stun_public_address = 0;

// The wait thread's function; data carries the local port by value.
void StunThread(void* data) {
  const int port = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
  EngMutexLock lock(MpsStunMutex());
  if (!lock.IsLocked()) {
    // An earlier query still holds the ports: asking now would fail anyway.
    DebugErrorAlt(__PRETTY_FUNCTION__, "MPS> STUN query skipped: an earlier one is still running.");
    return;
  }
  const bool log = MpSystemIsStunDebugOn() != 0;
  if (log) DebugInfo("MPS> Getting STUN address...");
  char ip[16];
  {
    std::lock_guard<std::mutex> result(mps_stun_result_mutex);
    memcpy(ip, mps_stun_net_ip_old, sizeof(ip));
  }
  std::uint16_t public_port = 0;
  bool ok = MpSystemGetNetAddressFromStunServer(port, ip, &public_port, 0);
  if (!ok) ok = MpSystemGetNetAddressFromStunServer(port, ip, &public_port, 1);
  {
    std::lock_guard<std::mutex> result(mps_stun_result_mutex);
    memcpy(mps_stun_net_ip_old, ip, sizeof(ip));
    mps_stun_net_ip_old[sizeof(mps_stun_net_ip_old) - 1] = 0;
    if (ok) {
      mps_stun_net_port_old = public_port;
      mps_got_stun_public_address = 1;
    }
  }
  if (log) DebugInfo("MPS> Done getting STUN address.");
}

}  // namespace

void MpSystemUseStun(char use, char report) {
  mps_use_stun.store(use ? 1 : 0);
  if (!use && report) DebugInfo("MPS> *** Not using STUN ***");
}

bool MpSystemGetStunAddress(char* ip, EngUInt16* port) {
  std::lock_guard<std::mutex> result(mps_stun_result_mutex);
  if (ip) snprintf(ip, 16, "%s", mps_stun_net_ip_old);
  if (port) *port = mps_stun_net_port_old;
  return mps_got_stun_public_address != 0;
}

void MpSystemResetStunState() {
  // A query still running finishes first, so that it cannot write afterwards.
  EngMutexLock lock(MpsStunMutex());
  std::lock_guard<std::mutex> result(mps_stun_result_mutex);
  mps_stun_net_ip_old[0] = 0;
  mps_stun_net_port_old = 0;
  mps_got_stun_public_address = 0;
  mps_stun_attempts.store(0);
}

void MpSystem::LoginQueryStun(EngUInt16 local_port) {
  if (!mps_use_stun.load() || MpSystemGetStunAddress(nullptr, nullptr) || mps_stun_attempts.load() > 1) return;
  mps_stun_attempts++;
  EngThreadCallFunctionWithTimeout(StunThread, reinterpret_cast<void*>(static_cast<std::intptr_t>(local_port)),
                                   kStunWaitSeconds, "StunThread", 0);
  {
    EngMutexLock wait(MpsStunMutex());
    if (!wait.IsLocked())
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) The STUN query is still running; logging in without it.", name_);
  }
  if (!MpSystemIsStunDebugOn()) return;
  char ip[16];
  EngUInt16 port = 0;
  if (MpSystemGetStunAddress(ip, &port))
    DebugInfo("MPS> Got STUN address:  %s:%u", ip, port);
  else
    DebugInfo("MPS> Could not get STUN address.");
}
