/*
 * Opens a UDP and a TCP mapping for a local port on the router through UPnP, on a worker thread,
 * and removes them at the end of the process. The caller polls with the port: a poll creates the
 * worker, and later ones collect 0 (not yet), 1 (open) or -1 (no devices). Each try uses a
 * short-lived UPnPObject, which must discover devices and then find a gateway before other calls
 * work. Mappings added here are renewed at half their lease. PortMappingThreadedExit has to come
 * before PortMappingThreadedFinalExit, which deletes the recorded ports.
 */
#include "PortMapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMisc.h"
#include "MpSystem.h"

namespace {

PortMappingThreadedClass* pm_thread = nullptr;
std::mutex pmt_lock;  // the list below; the poll and the shutdown may run on different threads
std::vector<int>* pmt_ports_openend_list = nullptr;
char pmt_debug_was_on = 0;

double Now() { return EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime(); }

void PortText(std::uint16_t port, char out[8]) { snprintf(out, 8, "%u", port); }

// The external port of a pair of entries: the UDP one, else the TCP one.
bool ChooseExternalPort(std::uint16_t udp, std::uint16_t tcp, const char* differ_fmt, std::uint16_t* out) {
  // Differing ports are only logged and the UDP one wins: 5000 and 5001 give 5000, 0 and 5001 give
  // 5001. The result is false only when both are 0, which the callers treat as a failed try.
  if (udp && tcp && udp != tcp) DebugErrorAlt(__PRETTY_FUNCTION__, differ_fmt, udp, tcp);
  *out = udp ? udp : tcp;
  return *out != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// UPnPObject

UPnPObject::UPnPObject(char debug) : debug_(debug) { lan_address_[0] = 0; }

UPnPObject::~UPnPObject() {
  if (urls_) {
    FreeUPNPUrls(urls_);
    free(urls_);
  }
  free(data_);
  if (devices_) freeUPNPDevlist(devices_);
}

// Guards the router calls, which read the control URL and the service type. Both are there only
// after GetValidIGD has succeeded, so a call made too early is logged and refused instead of
// reading null.
bool UPnPObject::SetupOk() const {
  if (urls_ && data_ && urls_->controlURL) return true;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup ok");
  return false;
}

// Frees the list of an earlier search first, so the object can search again. An empty result has
// two meanings: with an error code no_devices stays untouched and a later try may succeed; without
// one it becomes 1, which the worker takes as final.
int UPnPObject::DiscoverDevices(char* no_devices) {
  if (devices_) {
    freeUPNPDevlist(devices_);
    devices_ = nullptr;
  }
  int error = 0;
  devices_ = upnpDiscover(PORT_MAPPING_DISCOVER_MS, nullptr, nullptr, 0, 0, 2, &error);
  int n = 0;
  for (UPNPDev* d = devices_; d; d = d->pNext) n++;
  if (n > 0) {
    if (debug_) DebugInfo("UPnP> %d device(s) found.", n);
  } else if (error != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No devices found [error:%d]", error);
  } else {
    if (no_devices) *no_devices = 1;
    if (debug_) DebugInfo("UPnP> No devices found.");
  }
  return n;
}

bool UPnPObject::GetValidIGD() {
  // calloc leaves null pointers in the struct, so that FreeUPNPUrls below can run even when the
  // library filled in nothing.
  if (!urls_) urls_ = static_cast<UPNPUrls*>(calloc(1, sizeof(UPNPUrls)));
  if (!data_) data_ = static_cast<IGDdatas*>(calloc(1, sizeof(IGDdatas)));
  if (!urls_ || !data_) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    free(urls_);
    free(data_);
    urls_ = nullptr;
    data_ = nullptr;
    return false;
  }
  if (devices_ && UPNP_GetValidIGD(devices_, urls_, data_, lan_address_, sizeof(lan_address_)) != 0) return true;
  DebugErrorAlt(__PRETTY_FUNCTION__, "No UPnP device discovered");
  // Nulling both pointers makes SetupOk refuse later calls, keeps the destructor from freeing
  // twice and lets the next call allocate afresh.
  FreeUPNPUrls(urls_);
  free(urls_);
  free(data_);
  urls_ = nullptr;
  data_ = nullptr;
  return false;
}

bool UPnPObject::AddPortMapping(std::uint16_t external_port, std::uint16_t internal_port, const char* internal_client,
                                const char* protocol, const char* description) {
  if (!internal_client || strlen(internal_client) < 3 || !protocol || !protocol[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return false;
  }
  if (!SetupOk()) return false;
  char ext[8], in[8], lease[16];
  PortText(external_port, ext);
  PortText(internal_port, in);
  snprintf(lease, sizeof(lease), "%d", PORT_MAPPING_LEASE_SECONDS);
  const int r = UPNP_AddPortMapping(urls_->controlURL, data_->first.servicetype, ext, in, internal_client,
                                    description, protocol, nullptr, lease);
  if (r != UPNPCOMMAND_SUCCESS) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Error: %d", r);
    return false;
  }
  if (debug_)
    DebugInfo("UPnP> Added port mapping [%s,%s,%s,%s,\"%s\"].", ext, in, internal_client, protocol,
              description ? description : "");
  return true;
}

bool UPnPObject::DeletePortMapping(std::uint16_t external_port, const char* protocol) {
  if (!protocol || !SetupOk()) return false;
  char ext[8];
  PortText(external_port, ext);
  const int r = UPNP_DeletePortMapping(urls_->controlURL, data_->first.servicetype, ext, protocol, nullptr);
  if (r != UPNPCOMMAND_SUCCESS) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Error: %d", r);
    return false;
  }
  if (debug_) DebugInfo("UPnP> Removed port mapping [%d,%s].", external_port, protocol);
  return true;
}

// Clears the outputs first, so callers may read them after a failure. True means only that the
// router answered: an entry without a client gives true as well, so a caller that needs one tests
// client[0] too. internal_client needs 16 bytes and description 40.
bool UPnPObject::GetSpecificPortMappingEntry(std::uint16_t external_port, const char* protocol, char* internal_client,
                                             std::uint16_t* internal_port, char* description, char* enabled,
                                             unsigned* lease) {
  if (internal_client) internal_client[0] = 0;
  if (internal_port) *internal_port = 0;
  if (description) description[0] = 0;
  if (enabled) *enabled = 0;
  if (lease) *lease = 0;
  if (!protocol || !SetupOk()) return false;
  char ext[8], client[40] = {0}, port[8] = {0}, desc[80] = {0}, on[8] = {0}, left[16] = {0};
  PortText(external_port, ext);
  const int r = UPNP_GetSpecificPortMappingEntry(urls_->controlURL, data_->first.servicetype, ext, protocol, nullptr,
                                                 client, port, desc, on, left);
  if (r != UPNPCOMMAND_SUCCESS) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Error: %d", r);
    return false;
  }
  if (!client[0]) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Not found");
    return true;
  }
  if (internal_client) snprintf(internal_client, 16, "%s", client);
  if (internal_port) *internal_port = static_cast<std::uint16_t>(strtoul(port, nullptr, 10));
  if (description) snprintf(description, 40, "%s", desc);
  if (enabled) *enabled = static_cast<char>(atoi(on));
  if (lease) *lease = static_cast<unsigned>(strtoul(left, nullptr, 10));
  if (debug_) DebugInfo("UPnP> Entry: [%s,%s,%s,%s].", client, port, desc, on);
  return true;
}

// The return value tells whether the question was answered, and *exists holds the answer. A
// missing entry is therefore true with 0, while false means not known, and
// PortMappingThreadedRemoveMapping then tries again.
bool UPnPObject::DoesSpecificPortMappingEntryExist(std::uint16_t external_port, const char* protocol, char* exists) {
  if (!external_port || !protocol || !exists) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return false;
  }
  *exists = 0;
  if (!SetupOk()) return false;
  char ext[8], client[40] = {0}, port[8] = {0}, desc[80] = {0}, on[8] = {0}, left[16] = {0};
  PortText(external_port, ext);
  const int r = UPNP_GetSpecificPortMappingEntry(urls_->controlURL, data_->first.servicetype, ext, protocol, nullptr,
                                                 client, port, desc, on, left);
  if (r == UPNPCOMMAND_SUCCESS) {
    if (!client[0]) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "Did not get client");
      return false;
    }
    *exists = 1;
    return true;
  }
  // Invalid arguments, action failed, no such entry, or a refused call: not there.
  if (r == 402 || r == 501 || r == 714 || r == -3) return true;
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "Error: %d", r);
  return false;
}

int UPnPObject::GetPortMappingNumberOfEntries() {
  if (!SetupOk()) return -1;
  unsigned n = 0;
  const int r = UPNP_GetPortMappingNumberOfEntries(urls_->controlURL, data_->first.servicetype, &n);
  return r == UPNPCOMMAND_SUCCESS ? static_cast<int>(n) : -1;
}

// ---------------------------------------------------------------------------
// The worker

PortMappingThreadedClass::PortMappingThreadedClass(char debug)
    : EngThread("PortMappingThreaded", 0, 0), debug_(debug) {
  lan_address_[0] = 0;
  description_[0] = 0;
}

// Stops the thread while the object is still whole; left to the base destructor, a running tick
// could no longer reach the overrides of this class.
PortMappingThreadedClass::~PortMappingThreadedClass() { Destroy(0); }

char PortMappingThreadedClass::InitCB() {
  if (debug_) DebugInfo("PortMappingThreadedClass::InitCB");
  return 1;
}

void PortMappingThreadedClass::ExitCB(char exiting) {
  if (debug_) DebugInfo("PortMappingThreadedClass::ExitCB %d", exiting);
}

void PortMappingThreadedClass::ResetVars() {
  state_ = IDLE;
  failed_tries_ = 0;
  local_port_ = 0;
  description_[0] = 0;
  opened_ = found_open_ = no_devices_ = 0;
  external_port_ = 0;
  renew_time_ = 0;
}

// 1 keeps the thread ticking and 0 lets it end. In OPENING each tick makes one complete try; a
// failed one leaves the state alone, so the next tick tries again up to the limit. IDLE takes the
// default and waits for a poll to set a port.
char PortMappingThreadedClass::TickCB() {
  if (debug_) DebugInfoPeriodically(&next_tick_log_, 1.0, "PortMappingThreadedClass::TickCB() %d", state_.load());
  switch (state_) {
    case OPENING:
      if (debug_) DebugInfo("Opening port...");
      if (!DoOpenLocalPort()) {
        if (++failed_tries_ >= PORT_MAPPING_MAX_FAILED_TRIES) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Giving up.");
          return 0;
        }
      }
      return 1;
    case DONE:
    case DONE_TOO:
      // The mappings we added live on while they are renewed.
      if (opened_ && renew_time_ > 0) {
        if (Now() >= renew_time_) RenewMappings();
        return 1;
      }
      // Mappings that were found rather than added come here: their renew_time_ is 0, so nothing
      // is left to do.
      if (debug_) DebugInfo("Done opening port.");
      return 0;
    default:
      return 1;
  }
}

// Does no network work itself: it hands the port to the worker and reports 1 with the outputs
// filled, 0 for bad arguments or work still under way, or -1 when the search found no device.
int PortMappingThreadedClass::HasLocalPortBeenOpened2(int port, std::uint16_t* external_port, char* lan_address,
                                                      const char* description) {
  if (!description || !description[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No description");
    return 0;
  }
  if (port < 1024 || port > 65535) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid port number: %d", port);
    return 0;
  }
  auto answer_open = [&] {
    if (external_port) *external_port = external_port_;
    if (lan_address) snprintf(lan_address, 16, "%s", lan_address_);
    return 1;
  };
  if (opened_ || found_open_) {
    if (local_port_ == port) {
      if (debug_) DebugInfo("Port Mapping > Ports already opened before");
      return answer_open();
    }
    // A port other than the open one is wanted. The reset puts the state back to IDLE, so the
    // switch below takes the new port in this same call.
    ResetVars();
  } else if (no_devices_) {
    if (debug_) DebugInfo("Port Mapping > No devices present.");
    return -1;
  }
  switch (state_) {
    case IDLE:
      // Port and description are stored before the state changes, as the worker reads them once it
      // sees OPENING.
      local_port_ = static_cast<std::uint16_t>(port);
      snprintf(description_, sizeof(description_), "%s", description);
      state_ = OPENING;
      return 0;
    case OPENING:
    case DONE_TOO:
      return 0;
    case DONE:
      return answer_open();
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "State != 1 (%d)", state_.load());
      return 0;
  }
}

// One try on the worker thread, blocking for the search and the router calls. It finds both
// mappings present or adds both, and returns true just when state_ has become DONE; a false leaves
// OPENING for the next tick.
bool PortMappingThreadedClass::DoOpenLocalPort() {
  if (no_devices_) {
    if (debug_) DebugInfo("Port Mapping > Not opening as no devices present.");
    return false;
  }
  UPnPObject upnp(debug_);
  char no_devices = 0;
  const int found = upnp.DiscoverDevices(&no_devices);
  // Not cleared by a further try: later tries return at the top and polls answer -1, while the
  // failures still count up until the tick gives up.
  if (no_devices) no_devices_ = 1;
  if (!found || !upnp.GetValidIGD()) {
    if (no_devices_) {
      if (debug_) DebugInfo("Port Mapping > No devices.");
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not setup upnp");
    }
    return false;
  }
  const std::uint16_t p = local_port_;
  char udp = 0, tcp = 0, both = 0;
  // The return values are not needed here: a lookup that fails leaves its flag 0, and the port
  // counts as unmapped. The BOT result goes only into the log line.
  upnp.DoesSpecificPortMappingEntryExist(p, "UDP", &udp);
  upnp.DoesSpecificPortMappingEntryExist(p, "TCP", &tcp);
  upnp.DoesSpecificPortMappingEntryExist(p, "BOT", &both);
  if (debug_) {
    DebugInfo("Port Mapping > (Exists) UDP: %d  TCP: %d  BOTH: %d", udp, tcp, both);
    DebugInfo("Port Mapping > (B) UDP exists: %d  TCP exists: %d", udp, tcp);
  }
  char client[16];
  std::uint16_t udp_port = 0, tcp_port = 0;
  // Both entries are there already, so nothing is added. The UDP entry's client becomes the LAN
  // address, the TCP one's only if no address is set yet. renew_time_ is not set, so these
  // mappings are not renewed.
  if (udp && tcp) {
    if (upnp.GetSpecificPortMappingEntry(p, "UDP", client, &udp_port, nullptr, nullptr) && client[0])
      snprintf(lan_address_, sizeof(lan_address_), "%s", client);
    if (upnp.GetSpecificPortMappingEntry(p, "TCP", client, &tcp_port, nullptr, nullptr) && client[0] &&
        !lan_address_[0])
      snprintf(lan_address_, sizeof(lan_address_), "%s", client);
    std::uint16_t chosen = 0;
    if (!ChooseExternalPort(udp_port, tcp_port, "port_udp (%u) != port_tcp (%u)", &chosen)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get any external ports");
      return false;
    }
    external_port_ = chosen;
    if (debug_) DebugInfo("Port Mapping > Ports already opened");
    found_open_ = 1;
    state_ = DONE;
    return true;
  }
  // Half a pair, as left by a try whose TCP step failed after UDP was added, is removed so that
  // both can be added anew with the same address, description and lease.
  if (udp || tcp) {
    const char* which = udp ? "UDP" : "TCP";
    std::uint16_t internal = 0;
    upnp.GetSpecificPortMappingEntry(p, which, client, &internal, nullptr, nullptr);
    if (debug_) DebugInfo("Port Mapping > Removing existing %s port mapping", which);
    PortMappingThreadedRemoveMapping(internal ? internal : p, which, debug_);
  }
  found_open_ = 0;
  if (debug_) DebugInfo("PortMappingThreaded > Getting Local IP Address...");
  char lan[16];
  if (!MpSystemGetIpAddresses(nullptr, nullptr, lan) || !lan[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get local LAN ip address");
    return false;
  }
  snprintf(lan_address_, sizeof(lan_address_), "%s", lan);
  if (debug_) DebugInfo("PortMappingThreaded > Got Local LAN IP: [%s]", lan_address_);

  if (debug_) DebugInfo("PortMappingThreaded > Trying to open UDP port: [%s:%u]", lan_address_, p);
  if (!upnp.AddPortMapping(p, p, lan_address_, "UDP", description_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add UDP port mapping for port %d", p);
    return false;
  }
  // Reads the entry back rather than relying on the router's success code alone. The test of
  // client[0] is needed because an empty entry also returns true.
  if (!upnp.GetSpecificPortMappingEntry(p, "UDP", client, &udp_port, nullptr, nullptr) || !client[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Port Mapping > UDP Port %d was not opened", p);
    return false;
  }
  if (debug_) DebugInfo("Opened UDP port [%d]. External: [%d]", p, udp_port);
  if (debug_) DebugInfo("PortMappingThreaded > Trying to open TPC port: [%s:%u]", lan_address_, p);
  if (!upnp.AddPortMapping(p, p, lan_address_, "TCP", description_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add TCP port mapping");
    return false;
  }
  if (!upnp.GetSpecificPortMappingEntry(p, "TCP", client, &tcp_port, nullptr, nullptr) || !client[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Port Mapping > TCP Port was not opened");
    return false;
  }
  if (debug_) DebugInfo("Opened TCP port [%d]. External: [%d]", p, tcp_port);
  std::uint16_t chosen = 0;
  if (!ChooseExternalPort(udp_port, tcp_port, "udp_port (%u) != tcp_port (%u)", &chosen)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No external ports in opened ports");
    return false;
  }
  external_port_ = chosen;
  // Must be set before state_: the process-wide poll destroys a worker that is DONE with a renew
  // time of 0, and the mappings would then run out unrenewed. Renewing at half the lease leaves
  // the other half for repeated attempts.
  renew_time_ = Now() + PORT_MAPPING_LEASE_SECONDS / 2.0;
  opened_ = 1;
  state_ = DONE;
  return true;
}

bool PortMappingThreadedClass::RenewMappings() {
  UPnPObject upnp(debug_);
  char no_devices = 0;
  // A failed renewal is tried again a minute later; the lease still runs meanwhile.
  renew_time_ = Now() + 60;
  if (!upnp.DiscoverDevices(&no_devices) || !upnp.GetValidIGD()) return false;
  const bool ok = upnp.AddPortMapping(local_port_, local_port_, lan_address_, "UDP", description_) &&
                  upnp.AddPortMapping(local_port_, local_port_, lan_address_, "TCP", description_);
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not renew the mappings of port %u", local_port_);
    return false;
  }
  renew_time_ = Now() + PORT_MAPPING_LEASE_SECONDS / 2.0;
  if (debug_) DebugInfo("PortMappingThreaded > Renewed the mappings of port %u.", local_port_);
  return true;
}

// Resets the worker's own flags and leaves the router alone; the mappings are removed by
// PortMappingThreadedFinalExit.
void PortMappingThreadedClass::Exit(char remove) {
  if (debug_) DebugInfo("PortMappingThreadedClass::Exit(): Start...");
  if (remove) DebugErrorAlt(__PRETTY_FUNCTION__, "Do not remove mappings here.");
  opened_ = found_open_ = no_devices_ = 0;
  state_ = IDLE;
  if (debug_) DebugInfo("PortMappingThreadedClass::Exit(): Done.");
}

// ---------------------------------------------------------------------------
// The process-wide functions

bool PortMappingThreadedInit() { return true; }

int PortMappingThreadedHasLocalPortBeenOpened2(int port, std::uint16_t* external_port, char* lan_address,
                                               const char* description, char debug) {
  if (!pm_thread) pm_thread = new PortMappingThreadedClass(debug);
  PortMappingThreadedClass* w = pm_thread;
  const char state = w->GetState();
  // The thread is started only while there is something to open. After a finished worker was
  // destroyed, a poll for another port begins in DONE and only switches the state to OPENING; the
  // next poll creates the thread.
  if (state == PortMappingThreadedClass::IDLE || state == PortMappingThreadedClass::OPENING) {
    if (!w->IsRunning()) {
      if (debug) DebugInfo("PortMappingThreaded > Creating Thread.");
      w->SetThreadTickSleepTime(0.3);
      if (!w->Create("PortMappingThreaded")) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create thread");
        return 0;
      }
    }
  }
  const int answer = w->HasLocalPortBeenOpened2(port, external_port, lan_address, description);
  // A worker with nothing to renew is done; one that renews keeps ticking.
  if (w->GetState() >= PortMappingThreadedClass::DONE && w->GetRenewTime() == 0 && w->IsRunning()) {
    if (debug) DebugInfo("PortMappingThreaded > Done with thread.");
    w->Destroy(0);
  }
  // Ports found already mapped are recorded like added ones, so the final exit removes both kinds.
  if (answer == 1) {
    std::lock_guard<std::mutex> g(pmt_lock);
    if (!pmt_ports_openend_list) pmt_ports_openend_list = new std::vector<int>();
    pmt_ports_openend_list->push_back(port);
    pmt_debug_was_on = debug;
  }
  return answer;
}

// The thread is stopped first, because the object it runs in is deleted here. The mappings stay on
// the router, and the port list stays filled for the final exit.
void PortMappingThreadedExit() {
  if (!pm_thread) return;
  pm_thread->Destroy(0);
  pm_thread->Exit(0);
  delete pm_thread;
  pm_thread = nullptr;
}

// Has to follow PortMappingThreadedExit: a worker that still exists could renew what is deleted
// here, so in that case it only logs and returns. A second call finds no list and does nothing.
void PortMappingThreadedFinalExit(char remove) {
  (void)remove;
  if (pm_thread) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Thread exists.");
    return;
  }
  std::vector<int> ports;
  {
    std::lock_guard<std::mutex> g(pmt_lock);
    if (!pmt_ports_openend_list) return;
    // The list is moved out under the lock and worked through after it, as removals sleep and wait
    // for the router.
    ports.swap(*pmt_ports_openend_list);
    delete pmt_ports_openend_list;
    pmt_ports_openend_list = nullptr;
  }
  // A port polled open several times is removed once.
  std::vector<int> done;
  for (const int port : ports) {
    if (port <= 1024) continue;
    bool seen = false;
    for (const int d : done) seen = seen || d == port;
    if (seen) continue;
    done.push_back(port);
    if (pmt_debug_was_on) {
      DebugInfo("PortMappingThreaded > Removing UDP mapping %u on exit.", static_cast<unsigned>(port));
      DebugInfo("PortMappingThreaded > Removing TCP mapping %u on exit.", static_cast<unsigned>(port));
    }
    PortMappingThreadedRemoveMapping(port, "BOT", pmt_debug_was_on);
  }
}

// Makes its own router search, so it works without the worker. True is returned only after a query
// following the deletion no longer finds the entry; a mapping that no attempt finds ends in false.
bool PortMappingThreadedRemoveMapping(int port, const char* protocol, char debug) {
  if (!protocol || port < 1 || port > 65535) return false;
  if (strcmp(protocol, "BOT") == 0) {
    // The sum evaluates both calls, so TCP is tried even if UDP fails; one removed out of two
    // counts as a failure.
    const int removed = PortMappingThreadedRemoveMapping(port, "UDP", debug) +
                        PortMappingThreadedRemoveMapping(port, "TCP", debug);
    if (removed == 2) return true;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Removed %d mappings", removed);
    return false;
  }
  if (debug) DebugInfo("PortMappingThreaded > Removing mapping [%s %d]", protocol, port);
  const std::uint16_t p = static_cast<std::uint16_t>(port);
  UPnPObject upnp(debug);
  bool have_gateway = false, deletion_tried = false;
  // Up to five attempts with 0.2 s between them. A gateway once found is kept for the rest, so the
  // slow search is repeated only while it fails.
  for (int attempt = 0; attempt < 5; attempt++) {
    if (attempt > 0) {
      EngMiscSleep(0.2);
      if (debug) DebugInfo("PortMappingThreaded > Retrying to remove mapping...");
    }
    if (!have_gateway) {
      char no_devices = 0;
      if (!upnp.DiscoverDevices(&no_devices) || !upnp.GetValidIGD()) continue;
      have_gateway = true;
    }
    char exists = 0;
    // The first deletion waits for a query that sees the entry. Later attempts delete without
    // asking first: if the entry is still listed after attempt 0, attempt 1 deletes again and
    // returns true when the query after it finds nothing.
    if (!deletion_tried && !upnp.DoesSpecificPortMappingEntryExist(p, protocol, &exists)) continue;
    if (exists || deletion_tried) {
      deletion_tried = true;
      upnp.DeletePortMapping(p, protocol);
      if (upnp.DoesSpecificPortMappingEntryExist(p, protocol, &exists) && !exists) {
        if (debug) DebugInfo("PortMappingThreaded > Removed mapping [%s %d]", protocol, port);
        return true;
      }
    }
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not remove mapping [%s %d]", protocol, port);
  return false;
}
